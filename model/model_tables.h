// The Model tables: the finite-element model that generation builds.
//
// Numbering. Station j (0 .. NM) is the module boundary at x = j * LM. The
// upper-cable node of station j >= 1 is 2j - 1; its bottom-cable node is 2j
// (with hangers everywhere), or, when the cables meet, 2j before the middle
// station, none at it, and 2j - 2 after it. The two nodes of station 0 come
// last, so the four support nodes are always NN - 3 .. NN. Elements: the
// upper cable of module m is m, the bottom cable NM + m, hangers follow from
// 2 NM + 1 in station order.
//
// The counts and the two small tables live here for the whole run. The three
// large tables (coordinates, topology, element properties) travel from their
// generator to the writer through hand-over files: anonymous temporary files
// holding one table each, gone when closed.
#ifndef KELVARA_MODEL_MODEL_TABLES_H_
#define KELVARA_MODEL_MODEL_TABLES_H_

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "model/parameter_set.h"
#include "model/status.h"

namespace kelvara {

inline constexpr int MAX_GROUPS = 100;

// One table on its way from a generator to the writer.
class HandOver {
 public:
  HandOver() = default;
  HandOver(HandOver&& other) noexcept;
  HandOver& operator=(HandOver&& other) noexcept;
  HandOver(const HandOver&) = delete;
  HandOver& operator=(const HandOver&) = delete;
  ~HandOver() { Close(); }

  // Writes the table as one record to a new anonymous file, left open.
  template <typename T>
  Status Write(const std::vector<T>& table) {
    return WriteBytes(table.data(), table.size() * sizeof(T));
  }

  // Reads the record back into `count` entries and closes (deletes) the file.
  template <typename T>
  Status Read(std::vector<T>* table, std::size_t count) {
    try {
      table->assign(count, T{});
    } catch (const std::bad_alloc&) {
      Close();
      return Status::Error("not enough memory for the model tables");
    }
    return ReadBytes(table->data(), count * sizeof(T));
  }

  bool is_open() const { return file_ != nullptr; }
  std::size_t size() const { return bytes_; }  // bytes of the record
  void Close();

 private:
  Status WriteBytes(const void* data, std::size_t bytes);
  Status ReadBytes(void* data, std::size_t bytes);

  std::FILE* file_ = nullptr;
  std::size_t bytes_ = 0;
};

struct ModelTables {
  std::int32_t NN = 0;  // nodes
  std::int32_t NE = 0;  // elements
  // Last element of each member-family group; 0 after the last group.
  std::array<std::int32_t, MAX_GROUPS> GROUP_END{};
  // Entry m: last element of the range that uses material type m.
  std::array<std::int32_t, MAX_MATERIALS> TYPE_END{};

  HandOver topology;     // NN x 4 integers, node by node
  HandOver coordinates;  // NN x 2 reals: x1, y1, x2, y2, ...
  HandOver properties;   // NE x 2 reals: area 1, force 1, area 2, ...
};

}  // namespace kelvara

#endif  // KELVARA_MODEL_MODEL_TABLES_H_
