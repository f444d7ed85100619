// The Model tables: the finite-element model that generation builds.
//
// Numbering. Station j (0 .. NM) is the module boundary at x = j * LM. The
// upper-cable node of station j >= 1 is 2j - 1; its bottom-cable node is 2j
// (with hangers everywhere), or, when the cables meet, 2j before the middle
// station, none at it, and 2j - 2 after it. The two nodes of station 0 come
// last, so the four support nodes are always node_count - 3 .. node_count. Elements: the
// upper cable of module m is m, the bottom cable NM + m, hangers follow from
// 2 NM + 1 in station order.
//
// The counts and the two small tables live here for the whole run. The three
// large tables (coordinates, topology, element properties) travel from their
// generator to the writer through hand-over files: anonymous temporary files
// holding one table each, gone when closed.
#ifndef KELVARA_MODEL_MODEL_TABLES_H_
#define KELVARA_MODEL_MODEL_TABLES_H_

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "model/parameter_set.h"
#include "model/status.h"

namespace kelvara {

inline constexpr int kMaxGroups = 100;

// One table on its way from a generator to the writer: a single record in
// an anonymous temporary file. A generator writes it whole or in consecutive
// pieces; the writer reads it back whole or in pieces, which closes (and so
// deletes) the file. Working in pieces keeps large models within a small,
// fixed amount of memory.
class HandOver {
 public:
  HandOver() = default;
  HandOver(HandOver&& other) noexcept;
  HandOver& operator=(HandOver&& other) noexcept;
  HandOver(const HandOver&) = delete;
  HandOver& operator=(const HandOver&) = delete;
  ~HandOver() { Close(); }

  // Starts a new record in a new anonymous file (an earlier one is closed).
  Status Create();
  // Adds the next piece of the record.
  Status Append(const void* data, std::size_t bytes);

  // Writes the whole table as the record.
  template <typename T>
  Status Write(const std::vector<T>& table) {
    Status s = Create();
    if (s.ok()) s = Append(table.data(), table.size() * sizeof(T));
    return s;
  }

  // Reads the record of `count` entries back into *table and closes the file.
  template <typename T>
  Status Read(std::vector<T>* table, std::size_t count) {
    try {
      table->assign(count, T{});
    } catch (const std::bad_alloc&) {
      Close();
      return Status::Error("not enough memory for the model tables");
    }
    return ReadPieces<T>(count, count, [&](const T* piece, std::size_t n, std::size_t first) {
      std::copy(piece, piece + n, table->begin() + static_cast<std::ptrdiff_t>(first));
    });
  }

  // Reads the record of `count` entries in pieces of at most `piece` entries,
  // calling take(entries, n, index of the first), then closes the file.
  template <typename T, typename F>
  Status ReadPieces(std::size_t count, std::size_t piece, F take) {
    Status s = Rewind(count * sizeof(T));
    std::vector<T> buffer;
    if (s.ok()) {
      try {
        buffer.resize(std::min(count, std::max<std::size_t>(piece, 1)));
      } catch (const std::bad_alloc&) {
        s = Status::Error("not enough memory for the model tables");
      }
    }
    for (std::size_t first = 0; s.ok() && first < count; first += buffer.size()) {
      const std::size_t n = std::min(buffer.size(), count - first);
      s = ReadBytes(buffer.data(), n * sizeof(T));
      if (s.ok()) take(buffer.data(), n, first);
    }
    Close();
    return s;
  }

  // Reads or rewrites bytes of the record written so far, at `offset`.
  Status ReadAt(std::size_t offset, void* data, std::size_t bytes);
  Status WriteAt(std::size_t offset, const void* data, std::size_t bytes);

  bool is_open() const { return file_ != nullptr; }
  std::size_t size() const { return bytes_; }  // bytes of the record
  void Close();

 private:
  Status Rewind(std::size_t expected_bytes);
  Status ReadBytes(void* data, std::size_t bytes);

  std::FILE* file_ = nullptr;
  std::size_t bytes_ = 0;
};

struct ModelTables {
  std::int32_t node_count = 0;  // nodes
  std::int32_t element_count = 0;  // elements
  // Last element of each member-family group; 0 after the last group.
  std::array<std::int32_t, kMaxGroups> group_end{};
  // Entry m: last element of the range that uses material type m.
  std::array<std::int32_t, kMaxMaterials> type_end{};

  HandOver topology;     // node_count x 4 integers, node by node
  HandOver coordinates;  // node_count x 2 reals: x1, y1, x2, y2, ...
  HandOver properties;   // element_count x 2 reals: area 1, force 1, area 2, ...
};

}  // namespace kelvara

#endif  // KELVARA_MODEL_MODEL_TABLES_H_
