#include "writer/analysis_file.h"

#include <array>
#include <condition_variable>
#include <deque>
#include <future>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "model/files.h"
#include "model/generate.h"
#include "writer/number_text.h"

namespace kelvara {
namespace {

// Lines are built in chunks of about kFlushSize bytes. No line of the file is
// longer than kMaxLine characters (the longest is the end line, with a path
// of at most 260), and no node or topology line longer than kTableLine.
constexpr std::size_t kFlushSize = 1 << 20;
constexpr std::size_t kMaxLine = 512;
constexpr std::size_t kChunkSize = kFlushSize + kMaxLine;
constexpr std::size_t kTableLine = 80;
// Node and topology lines are rendered in pieces of this many lines, half on
// each of two threads; half a piece fits one chunk.
constexpr std::size_t kPieceLines = 16384;
static_assert(kPieceLines / 2 * kTableLine <= kFlushSize);

struct Chunk {
  std::unique_ptr<char[]> data;
  std::size_t used = 0;
};

// Builds lines in place at the end of a chunk.
class ChunkLines {
 public:
  explicit ChunkLines(Chunk& chunk) : chunk_(chunk) {}
  void Text(std::string_view text) {
    std::memcpy(End(), text.data(), text.size());
    chunk_.used += text.size();
  }
  void Separator() { Text("   "); }
  void Integer(std::int64_t value, int width) {
    IntegerField(value, width, End());
    chunk_.used += static_cast<std::size_t>(width);
  }
  void Real(float x) { chunk_.used = static_cast<std::size_t>(AppendValueText(x, End()) - chunk_.data.get()); }
  void EndLine() { Text("\r\n"); }
  std::size_t used() const { return chunk_.used; }

 private:
  char* End() { return chunk_.data.get() + chunk_.used; }
  Chunk& chunk_;
};

// Writes chunks to the file in order on a second thread, so that rendering
// the next lines and copying the last ones into the file overlap. Written
// chunks are kept for reuse, so memory stays a few chunks whatever the size
// of the file. The first failure is kept and reported.
class BackgroundWrites {
 public:
  explicit BackgroundWrites(AtomicFile& file) : file_(file) {}
  BackgroundWrites(const BackgroundWrites&) = delete;
  BackgroundWrites& operator=(const BackgroundWrites&) = delete;
  ~BackgroundWrites() { Finish(); }

  // An empty chunk. Its memory is not cleared, so a small file touches little.
  Chunk Acquire() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_.empty()) return Chunk{std::unique_ptr<char[]>(new char[kChunkSize]), 0};
    Chunk c = std::move(free_.back());
    free_.pop_back();
    c.used = 0;
    return c;
  }

  // Queues a chunk for the file. The thread starts with the first chunk that
  // is not the last, so a small file is written directly.
  Status Submit(Chunk chunk, bool last) {
    if (last && !thread_.joinable()) return file_.Write(std::string_view(chunk.data.get(), chunk.used));
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [this] { return queue_.size() < kMaxQueued || !status_.ok(); });
    if (!status_.ok()) return status_;
    queue_.push_back(std::move(chunk));
    work_.notify_one();
    return Status::Ok();
  }

  // Waits until every queued chunk is in the file and ends the thread.
  Status Finish() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      work_.notify_one();
    }
    if (thread_.joinable()) thread_.join();
    return status_;
  }

 private:
  static constexpr std::size_t kMaxQueued = 4;

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      work_.wait(lock, [this] { return !queue_.empty() || stop_; });
      if (queue_.empty()) return;
      Chunk chunk = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      Status s = status_.ok() ? file_.Write(std::string_view(chunk.data.get(), chunk.used)) : Status::Ok();
      lock.lock();
      if (status_.ok()) status_ = s;
      free_.push_back(std::move(chunk));
      room_.notify_one();
    }
  }

  AtomicFile& file_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable room_;
  std::deque<Chunk> queue_;
  std::vector<Chunk> free_;
  bool stop_ = false;
  Status status_;
  std::thread thread_;
};

// Builds the file's lines and hands full chunks on to the file.
class LineWriter {
 public:
  explicit LineWriter(AtomicFile& file) : writes_(file), current_(writes_.Acquire()), lines_(current_) {}

  void Text(std::string_view text) { lines_.Text(text); }
  void Separator() { lines_.Separator(); }
  void Integer(std::int64_t value, int width) { lines_.Integer(value, width); }
  void Real(float x) { lines_.Real(x); }
  Status EndLine() {
    lines_.EndLine();
    return current_.used < kFlushSize ? Status::Ok() : HandOn();
  }

  // Renders `count` (at most kPieceLines) table lines in order with
  // render(i, lines), the first half on a second thread.
  template <typename F>
  Status Table(std::size_t count, F render) {
    if (count < 1024) {
      Status s;
      for (std::size_t i = 0; i < count && s.ok(); ++i) {
        render(i, lines_);
        if (current_.used >= kFlushSize) s = HandOn();
      }
      return s;
    }
    Status s = HandOn();
    if (!s.ok()) return s;
    Chunk first = writes_.Acquire();
    Chunk second = writes_.Acquire();
    const std::size_t half = count / 2;
    auto helper = std::async(std::launch::async, [&] {
      ChunkLines lines(first);
      for (std::size_t i = 0; i < half; ++i) render(i, lines);
    });
    ChunkLines lines(second);
    for (std::size_t i = half; i < count; ++i) render(i, lines);
    helper.get();
    s = writes_.Submit(std::move(first), false);
    if (s.ok()) s = writes_.Submit(std::move(second), false);
    return s;
  }

  // Hands on what is left and waits until everything is in the file.
  Status Finish() {
    Status s = writes_.Submit(std::move(current_), true);
    const Status last = writes_.Finish();
    return s.ok() ? last : s;
  }

 private:
  Status HandOn() {
    if (current_.used == 0) return Status::Ok();
    Chunk full = std::move(current_);
    current_ = writes_.Acquire();
    return writes_.Submit(std::move(full), false);
  }

  BackgroundWrites writes_;
  Chunk current_;
  ChunkLines lines_;  // over current_
};

void TwoDigits(std::string* out, int v) {
  out->push_back(static_cast<char>('0' + (v / 10) % 10));
  out->push_back(static_cast<char>('0' + v % 10));
}

Status WriteBody(const ParameterSet& ps, ModelTables& tables, const std::tm& now, std::string_view path,
                 LineWriter& w) {
  const std::int32_t nn = tables.NN;
  const std::int32_t ne = tables.NE;
  const int node_width = WIDTH(nn);
  const int elem_width = WIDTH(ne);
  Status s;
  auto line = [&](std::string_view text) {
    w.Text(text);
    return w.EndLine();
  };

  // Header, title, counts, supports, units.
  if (s.ok()) s = line("// This file was generated by KELVARA");
  if (s.ok()) s = line("// It is the \"Geometry File\" for VESTRA: INPUT program");
  if (s.ok()) s = line(ps.CABLES_MEET == 1 ? "// Cables connected at central node" : "// Cables connected with hangers");
  if (s.ok()) s = line("//");
  if (s.ok()) s = line(ps.TITLE.Trimmed());
  if (!s.ok()) return s;
  w.Integer(nn, node_width);
  w.Separator();
  w.Integer(ne, elem_width);
  w.Separator();
  w.Integer(ps.NDIM, 1);
  w.Separator();
  w.Integer(0, 1);
  w.Separator();
  w.Integer(ps.TOPO_COLS, WIDTH(ps.TOPO_COLS));
  s = w.EndLine();
  if (!s.ok()) return s;
  w.Integer(std::int64_t{nn} - 3, node_width);
  w.Separator();
  w.Integer(nn, node_width);
  w.Separator();
  w.Integer(1, node_width);
  w.Separator();
  w.Integer(1, 1);
  s = w.EndLine();
  if (s.ok()) s = line("Reazeme_Elastice:Nici_unul:");
  if (s.ok()) s = line("Unitati:");
  if (s.ok()) s = line(ps.UNIT_LENGTH.View());
  if (s.ok()) s = line(ps.UNIT_AREA.View());
  if (s.ok()) s = line(ps.UNIT_FORCE.View());
  if (s.ok()) s = line("NOD&Coordonate:");
  if (!s.ok()) return s;

  // Nodes, read back from the hand-over in pieces of whole nodes.
  Status line_status;
  s = tables.coordinates.ReadPieces<float>(
      static_cast<std::size_t>(nn) * 2, kPieceLines * 2, [&](const float* xy, std::size_t n, std::size_t first) {
        if (!line_status.ok()) return;
        const auto first_node = static_cast<std::int64_t>(first / 2) + 1;
        line_status = w.Table(n / 2, [&](std::size_t i, ChunkLines& l) {
          l.Integer(first_node + static_cast<std::int64_t>(i), node_width);
          l.Separator();
          l.Real(xy[2 * i]);
          l.Separator();
          l.Real(xy[2 * i + 1]);
          l.EndLine();
        });
      });
  if (s.ok()) s = line_status;
  if (s.ok()) s = line("NOD&TOPOLOGIE:");
  if (!s.ok()) return s;

  // Node topology.
  s = tables.topology.ReadPieces<std::int32_t>(
      static_cast<std::size_t>(nn) * 4, kPieceLines * 4,
      [&](const std::int32_t* topo, std::size_t n, std::size_t first) {
        if (!line_status.ok()) return;
        const auto first_node = static_cast<std::int64_t>(first / 4) + 1;
        line_status = w.Table(n / 4, [&](std::size_t i, ChunkLines& l) {
          l.Integer(first_node + static_cast<std::int64_t>(i), node_width);
          for (std::size_t c = 0; c < 4; ++c) {
            l.Separator();
            l.Integer(topo[4 * i + c], elem_width);
          }
          l.EndLine();
        });
      });
  if (s.ok()) s = line_status;
  if (s.ok()) s = line("ELEMENTE:");
  if (!s.ok()) return s;

  // Element groups: area and force of each group's last element.
  int groups = 0;
  while (groups < MAX_GROUPS && tables.GROUP_END[static_cast<std::size_t>(groups)] != 0) ++groups;
  std::vector<std::array<float, 2>> last_props(static_cast<std::size_t>(groups), {0.0f, 0.0f});
  s = tables.properties.ReadPieces<float>(
      static_cast<std::size_t>(ne) * 2, kPieceLines * 2, [&](const float* props, std::size_t n, std::size_t first) {
        for (int g = 0; g < groups; ++g) {
          const std::int64_t last = tables.GROUP_END[static_cast<std::size_t>(g)];
          if (last < 1) continue;
          const std::size_t i = static_cast<std::size_t>(last - 1) * 2;
          if (i >= first && i < first + n) last_props[static_cast<std::size_t>(g)] = {props[i - first], props[i - first + 1]};
        }
      });
  if (!s.ok()) return s;
  for (int g = 0; g < groups && s.ok(); ++g) {
    const std::int32_t first = g == 0 ? 1 : tables.GROUP_END[static_cast<std::size_t>(g) - 1] + 1;
    w.Integer(first, elem_width);
    w.Separator();
    w.Integer(tables.GROUP_END[static_cast<std::size_t>(g)], elem_width);
    w.Separator();
    w.Real(last_props[static_cast<std::size_t>(g)][0]);
    w.Separator();
    w.Real(last_props[static_cast<std::size_t>(g)][1]);
    s = w.EndLine();
  }
  if (s.ok()) s = line("MATERIALE:");
  if (!s.ok()) return s;

  for (int m = 1; m <= ps.NMAT && m <= MAX_MATERIALS && s.ok(); ++m) {
    w.Integer(m, 1);
    w.Separator();
    w.Integer(tables.TYPE_END[static_cast<std::size_t>(m - 1)], elem_width);
    for (float v : ps.Material(m)) {
      w.Separator();
      w.Real(v);
    }
    s = w.EndLine();
  }
  if (!s.ok()) return s;

  w.Text("END_of_FILE: ");
  s = line(path);
  if (!s.ok()) return s;
  std::string date;
  TwoDigits(&date, now.tm_mday);
  date += '/';
  TwoDigits(&date, now.tm_mon + 1);
  date += '/';
  const int year = now.tm_year + 1900;
  TwoDigits(&date, year / 100);
  TwoDigits(&date, year % 100);
  date += "   ";
  TwoDigits(&date, now.tm_hour);
  date += ':';
  TwoDigits(&date, now.tm_min);
  date += ':';
  TwoDigits(&date, now.tm_sec);
  s = line(date);
  if (!s.ok()) return s;
  return w.Finish();
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (a == b) return true;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

}  // namespace

std::string_view PathWithoutPadding(std::string_view path) {
  const std::size_t nul = path.find('\0');
  if (nul != std::string_view::npos) path = path.substr(0, nul);
  while (!path.empty() && path.back() == ' ') path.remove_suffix(1);
  return path;
}

Status WRITE_VESTRAINPUTFILE(ParameterSet& ps, ModelTables& tables, std::ostream& report, const std::tm& now) {
  const std::string path(PathWithoutPadding(ps.ANALYSIS_FILE.View()));
  const std::string geom(ps.GEOM_FILE.Trimmed());
  if (path.empty()) return Status::Error("no Analysis geometry file name given");
  if (!geom.empty() && SameFile(path, geom)) {
    return Status::Error("not written: " + path + " is the Geom file itself, which would be overwritten");
  }
  Status s = READGEOMFILE_GENERATE(ps, tables, report);
  if (!s.ok()) return s;
  AtomicFile file;
  s = file.Open(path);
  if (!s.ok()) return s;
  LineWriter w(file);
  s = WriteBody(ps, tables, now, path, w);
  if (!s.ok()) return s;
  return file.Commit();
}

std::string AnalysisCreatedMessage(const ParameterSet& ps) {
  const std::string_view path = PathWithoutPadding(ps.ANALYSIS_FILE.View());
  return "* Created VESTRA \"GeometryFile\":\r\n" + std::string(path.substr(0, 225));
}

Status WriteForCommandLine(ParameterSet& ps, ModelTables& tables, const std::string& geom,
                           const std::string& analysis_arg, std::ostream& report, std::string* message) {
  if (geom.empty()) return Status::Error("the Geom file name is empty");
  if (!ps.GEOM_FILE.TryAssign(geom)) return Status::Error(geom, 0, "the path is longer than 260 characters");
  const std::string analysis =
      analysis_arg.empty() ? std::filesystem::path(geom).replace_extension(".dat").string() : analysis_arg;
  if (!ps.ANALYSIS_FILE.TryAssign(analysis)) {
    return Status::Error(geom, 0, analysis + ": the path is longer than 260 characters");
  }
  const Status s = WRITE_VESTRAINPUTFILE(ps, tables, report, LocalTimeNow());
  if (!s.ok()) return s.file().empty() ? Status::Error(geom, 0, s.what()) : s;
  // The message's CR LF becomes a console line end.
  message->clear();
  for (const char c : AnalysisCreatedMessage(ps)) {
    if (c != '\r') message->push_back(c);
  }
  return Status::Ok();
}

std::tm LocalTimeNow() {
  const std::time_t t = std::time(nullptr);
  const std::tm* local = std::localtime(&t);
  return local != nullptr ? *local : std::tm{};
}

}  // namespace kelvara
