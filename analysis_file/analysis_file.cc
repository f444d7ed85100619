// SPDX-License-Identifier: MIT
#include "analysis_file/analysis_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "analysis_file/analysis_format.h"
#include "io/file_system.h"
#include "io/files.h"
#include "model/generate.h"
#include "number_text/number_text.h"

namespace kelvara {
namespace {

namespace format = analysis_format;

// Where the text of the file goes, piece after piece, in order.
class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual Status Put(std::string_view text) = 0;
};

class FileSink : public TextSink {
 public:
  explicit FileSink(AtomicFile& file) : file_(file) {}
  Status Put(std::string_view text) override { return file_.Write(text); }

 private:
  AtomicFile& file_;
};

class StringSink : public TextSink {
 public:
  explicit StringSink(std::string* text) : text_(text) {}
  Status Put(std::string_view text) override {
    try {
      text_->append(text);
    } catch (const std::bad_alloc&) {
      return Status::Error("not enough memory for the text of the Analysis geometry file");
    }
    return Status::Ok();
  }

 private:
  std::string* text_;
};

// Room after the last line of a buffer: the number text routines store a few
// characters past what they keep.
constexpr std::size_t kSlack = 32;
// Nodes whose rows are computed at a time, right before their lines are
// rendered.
constexpr std::int64_t kRowBlock = 256;
// Nodes a chunk of a large file holds, and the node count from which a file
// is rendered in chunks by two workers.
constexpr std::int64_t kChunkNodes = 8192;
constexpr std::int64_t kTwoWorkersFrom = 4 * kChunkNodes;

inline char* AppendText(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

static_assert(format::kSeparator == "   " && format::kLineEnd == "\r\n",
              "AppendSeparator and EndLine store the separator and the line end as they are");

inline char* AppendSeparator(char* p) {
  std::memcpy(p, "    ", 4);  // the fourth blank is overwritten by what follows
  return p + 3;
}

inline char* EndLine(char* p) {
  p[0] = '\r';
  p[1] = '\n';
  return p + 2;
}

// The body of the file: the node lines, "NOD&TOPOLOGIE:", the topology lines,
// with the text before and after them; cut into chunks of whole lines that can
// be rendered independently and put in order.
class AnalysisText {
 public:
  AnalysisText(const ModelTables& tables, std::string head, std::string tail, std::int64_t chunk_nodes)
      : tables_(tables),
        head_(std::move(head)),
        tail_(std::move(tail)),
        node_count_(tables.node_count),
        chunk_nodes_(std::max<std::int64_t>(chunk_nodes, 1)),
        node_width_(FieldWidth(tables.node_count)),
        element_width_(FieldWidth(tables.element_count)) {
    coordinate_chunks_ = (node_count_ + chunk_nodes_ - 1) / chunk_nodes_;
    const std::int64_t coordinate_line = node_width_ + 2 * (3 + kRealFieldWidth) + 2;
    const std::int64_t topology_line = node_width_ + 4 * (3 + element_width_) + 2;
    longest_line_ = std::max(coordinate_line, topology_line);
  }

  std::int64_t chunks() const { return 2 * coordinate_chunks_; }
  std::int64_t chunk_nodes() const { return chunk_nodes_; }

  // Characters that rendering `lines` lines may need, with the text around
  // them and the slack.
  std::size_t Capacity(std::int64_t lines) const {
    return head_.size() + tail_.size() + kTopologyLine + static_cast<std::size_t>(lines * longest_line_) + kSlack;
  }

  // Renders chunk k at p (which has Capacity(chunk_nodes()) characters) and
  // returns the end of its text.
  char* RenderChunk(std::int64_t k, char* p) const {
    const bool topology = k >= coordinate_chunks_;
    const std::int64_t first = (topology ? k - coordinate_chunks_ : k) * chunk_nodes_ + 1;
    const std::int64_t last = std::min(first + chunk_nodes_ - 1, node_count_);
    if (k == 0) p = AppendText(p, head_);
    if (k == coordinate_chunks_) p = EndLine(AppendText(p, format::kTopology));
    p = topology ? RenderTopologyLines(first, last, p) : RenderCoordinateLines(first, last, p);
    if (k == chunks() - 1) p = AppendText(p, tail_);
    return p;
  }

 private:
  static constexpr std::size_t kTopologyLine = format::kTopology.size() + format::kLineEnd.size();

  // The two nodes of a station share their x, so a line whose x is the
  // previous line's, bit for bit, copies that line's text of it.
  char* RenderCoordinateLines(std::int64_t first, std::int64_t last, char* p) const {
    float xy[2 * kRowBlock];
    const char* x_text = nullptr;  // the previous line's x
    std::size_t x_length = 0;
    std::uint32_t x_bits = 0;
    for (std::int64_t block = first; block <= last; block += kRowBlock) {
      const std::int64_t count = std::min(kRowBlock, last - block + 1);
      CoordinateRows(tables_, block, count, xy);
      for (std::int64_t i = 0; i < count; ++i) {
        p = AppendIntegerField(block + i, node_width_, p);
        p = AppendSeparator(p);
        const auto bits = std::bit_cast<std::uint32_t>(xy[2 * i]);
        if (x_text != nullptr && bits == x_bits) {
          // A fixed-size move, one load and one store: 16 characters hold
          // every real text, what follows is overwritten, the slack keeps it
          // inside the buffer, and the texts may overlap.
          static_assert(kRealFieldWidth <= 16 && kSlack >= 16);
          std::memmove(p, x_text, 16);
          x_text = p;
          p += x_length;
        } else {
          x_text = p;
          p = AppendValueText(xy[2 * i], p);
          x_length = static_cast<std::size_t>(p - x_text);
          x_bits = bits;
        }
        p = AppendSeparator(p);
        p = AppendValueText(xy[2 * i + 1], p);
        p = EndLine(p);
      }
    }
    return p;
  }

  char* RenderTopologyLines(std::int64_t first, std::int64_t last, char* p) const {
    std::int32_t rows[4 * kRowBlock];
    for (std::int64_t block = first; block <= last; block += kRowBlock) {
      const std::int64_t count = std::min(kRowBlock, last - block + 1);
      TopologyRows(tables_, block, count, rows);
      for (std::int64_t i = 0; i < count; ++i) {
        p = AppendIntegerField(block + i, node_width_, p);
        for (int c = 0; c < 4; ++c) {
          p = AppendSeparator(p);
          p = AppendIntegerField(rows[4 * i + c], element_width_, p);
        }
        p = EndLine(p);
      }
    }
    return p;
  }

  const ModelTables& tables_;
  const std::string head_;
  const std::string tail_;
  const std::int64_t node_count_;
  const std::int64_t chunk_nodes_;
  const int node_width_;
  const int element_width_;
  std::int64_t coordinate_chunks_ = 0;
  std::int64_t longest_line_ = 0;
};

std::unique_ptr<char[]> NewBuffer(std::size_t size) { return std::unique_ptr<char[]>(new (std::nothrow) char[size]); }

Status OutOfMemory() { return Status::Error("not enough memory to render the Analysis geometry file"); }

// Renders the chunks of a large file with two workers and puts them in
// order. A worker claims the next chunk that nobody renders yet, renders it
// into a free buffer of a small pool and leaves it ready; whichever worker
// finds the next chunk in the file's order ready, while nobody else puts,
// puts it and every ready chunk after it. Neither worker waits for the other
// while a buffer is free, so a worker that the system holds back (a busy
// machine) costs the other nothing but buffers. After a failure nothing more
// is put and both workers stop; the first failure is kept. A worker waits
// only while the other renders or puts, which ends in a change it is told
// of: should both find nothing to do (a buffer that never came back to the
// pool), the file fails with a message at once instead of waiting for ever.
class ChunkPipeline {
 public:
  // Buffers in the pool: enough that one worker can render ahead while the
  // other is held back, few enough that memory stays small at any NM.
  static constexpr std::size_t kBuffers = 8;

  ChunkPipeline(const AnalysisText& text, TextSink& sink) : text_(text), sink_(sink) {}

  // Allocates the pool; false when there is not enough memory.
  bool Allocate() {
    const std::size_t capacity = text_.Capacity(text_.chunk_nodes());
    for (std::size_t i = 0; i < kBuffers; ++i) {
      buffers_[i] = NewBuffer(capacity);
      if (buffers_[i] == nullptr) return false;
      free_[free_count_++] = buffers_[i].get();
    }
    return true;
  }

  // Says how many workers will call Work(), before the first one does.
  void SetWorkers(int workers) { workers_ = workers; }

  // One worker's share: returns when every chunk is put or a failure stopped
  // the file.
  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (status_.ok() && next_put_ < text_.chunks()) {
      Ready& next = ready_[static_cast<std::size_t>(next_put_) % kBuffers];
      if (!putting_ && next.buffer != nullptr) {
        PutReadyChunks(lock);
      } else if (next_claim_ < text_.chunks() && free_count_ > 0) {
        const std::int64_t k = next_claim_++;
        char* const buffer = free_[--free_count_];
        lock.unlock();
        const char* end = text_.RenderChunk(k, buffer);
        lock.lock();
        ready_[static_cast<std::size_t>(k) % kBuffers] = {buffer, static_cast<std::size_t>(end - buffer)};
        changed_.notify_all();
      } else if (waiting_ + 1 < workers_) {
        // The other worker renders or puts and will say when it has done.
        ++waiting_;
        changed_.wait(lock);
        --waiting_;
      } else {
        // Nobody renders or puts, and no buffer is free: none will come back.
        status_ = Status::Error(
            "internal error: the Analysis geometry file's writer has no free buffer left and none is being used");
        changed_.notify_all();
      }
    }
  }

  Status status() {
    std::lock_guard<std::mutex> lock(mutex_);
    return status_;
  }

 private:
  struct Ready {
    char* buffer = nullptr;  // null: the chunk is not ready
    std::size_t size = 0;
  };

  // Puts the chunks that are ready, in order, without holding the lock while
  // it puts: only the worker that set putting_ puts.
  void PutReadyChunks(std::unique_lock<std::mutex>& lock) {
    putting_ = true;
    while (status_.ok() && next_put_ < text_.chunks()) {
      Ready& next = ready_[static_cast<std::size_t>(next_put_) % kBuffers];
      if (next.buffer == nullptr) break;
      const Ready chunk = next;
      lock.unlock();
      const Status s = sink_.Put(std::string_view(chunk.buffer, chunk.size));
      lock.lock();
      next = Ready{};
      free_[free_count_++] = chunk.buffer;
      ++next_put_;
      if (!s.ok()) status_ = s;
      changed_.notify_all();
    }
    putting_ = false;
    changed_.notify_all();
  }

  const AnalysisText& text_;
  TextSink& sink_;
  std::array<std::unique_ptr<char[]>, kBuffers> buffers_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::array<char*, kBuffers> free_{};
  std::size_t free_count_ = 0;
  std::array<Ready, kBuffers> ready_{};  // chunk k in slot k % kBuffers
  std::int64_t next_claim_ = 0;
  std::int64_t next_put_ = 0;
  bool putting_ = false;
  int workers_ = 1;
  int waiting_ = 0;  // workers waiting for a change
  Status status_;
};

// Renders the whole body into sink: a small file into one buffer sized to
// it and put at once; a large one in chunks by two workers, this thread and
// one more (ChunkPipeline).
Status RenderBody(const ModelTables& tables, std::string head, std::string tail, TextSink& sink) {
  const std::int64_t nn = tables.node_count;
  if (nn < kTwoWorkersFrom) {
    const AnalysisText text(tables, std::move(head), std::move(tail), std::max<std::int64_t>(nn, 1));
    const std::size_t capacity = text.Capacity(2 * nn);
    const std::unique_ptr<char[]> buffer = NewBuffer(capacity);
    if (buffer == nullptr) return OutOfMemory();
    char* p = buffer.get();
    for (std::int64_t k = 0; k < text.chunks(); ++k) p = text.RenderChunk(k, p);
    return sink.Put(std::string_view(buffer.get(), static_cast<std::size_t>(p - buffer.get())));
  }
  const AnalysisText text(tables, std::move(head), std::move(tail), kChunkNodes);
  ChunkPipeline pipeline(text, sink);
  if (!pipeline.Allocate()) return OutOfMemory();
  std::thread second;
  pipeline.SetWorkers(2);
  try {
    second = std::thread([&] { pipeline.Work(); });
  } catch (const std::system_error&) {
    // No second thread to be had: one worker renders and puts every chunk.
    pipeline.SetWorkers(1);
  }
  pipeline.Work();
  if (second.joinable()) second.join();
  return pipeline.status();
}

void AppendLine(std::string* out, std::string_view text) {
  out->append(text);
  out->append(format::kLineEnd);
}

void AppendInteger(std::string* out, std::int64_t value, int width) {
  char field[24];
  IntegerField(value, width, field);
  out->append(field, static_cast<std::size_t>(width));
}

void AppendReal(std::string* out, float x) {
  char text[kNumberTextLength];
  out->append(text, AppendValueText(x, text));
}

// The date line: the digits of `now` in the places kDateLine marks.
std::string DateLine(const std::tm& now) {
  const int year = now.tm_year + 1900;
  const int fields[] = {now.tm_mday, now.tm_mon + 1, year / 100, year % 100, now.tm_hour, now.tm_min, now.tm_sec};
  std::string digits;
  for (const int v : fields) {
    digits.push_back(static_cast<char>('0' + (v / 10) % 10));
    digits.push_back(static_cast<char>('0' + v % 10));
  }
  std::string line(format::kDateLine);
  std::size_t next = 0;
  for (char& c : line) {
    if (c == '0') c = digits[next++];
  }
  return line;
}

// The lines before the node lines: header, title, counts, supports, units and
// "NOD&Coordonate:".
std::string HeadText(const ParameterSet& ps, const ModelTables& tables) {
  const std::int32_t nn = tables.node_count;
  const std::int32_t ne = tables.element_count;
  const int node_width = FieldWidth(nn);
  std::string out;
  AppendLine(&out, format::kGeneratedBy);
  AppendLine(&out, format::kGeometryFile);
  AppendLine(&out, ps.cables_meet ? format::kAtCentralNode : format::kWithHangers);
  AppendLine(&out, format::kCommentEnd);
  AppendLine(&out, ps.title.Trimmed());
  AppendInteger(&out, nn, node_width);
  out += format::kSeparator;
  AppendInteger(&out, ne, FieldWidth(ne));
  out += format::kSeparator;
  AppendInteger(&out, ps.dimensions, 1);
  out += format::kSeparator;
  AppendInteger(&out, 0, 1);
  out += format::kSeparator;
  AppendInteger(&out, ps.topology_columns, FieldWidth(ps.topology_columns));
  out += format::kLineEnd;
  AppendInteger(&out, std::int64_t{nn} - 3, node_width);
  out += format::kSeparator;
  AppendInteger(&out, nn, node_width);
  out += format::kSeparator;
  AppendInteger(&out, 1, node_width);
  out += format::kSeparator;
  AppendInteger(&out, 1, 1);
  out += format::kLineEnd;
  AppendLine(&out, format::kSupports);
  AppendLine(&out, format::kUnits);
  AppendLine(&out, ps.unit_length.View());
  AppendLine(&out, ps.unit_area.View());
  AppendLine(&out, ps.unit_force.View());
  AppendLine(&out, format::kNodes);
  return out;
}

// The lines after the topology lines: element groups (area and force of each
// group's last element), materials, the end line with the path and the date
// line.
std::string TailText(const ParameterSet& ps, const ModelTables& tables, const std::tm& now, std::string_view path) {
  const int elem_width = FieldWidth(tables.element_count);
  std::string out;
  AppendLine(&out, format::kElements);
  for (int g = 0; g < kMaxGroups && tables.group_end[static_cast<std::size_t>(g)] != 0; ++g) {
    const std::int32_t last = tables.group_end[static_cast<std::size_t>(g)];
    const std::int32_t first = g == 0 ? 1 : tables.group_end[static_cast<std::size_t>(g) - 1] + 1;
    float props[2];
    PropertyRows(tables, last, 1, props);
    AppendInteger(&out, first, elem_width);
    out += format::kSeparator;
    AppendInteger(&out, last, elem_width);
    out += format::kSeparator;
    AppendReal(&out, props[0]);
    out += format::kSeparator;
    AppendReal(&out, props[1]);
    out += format::kLineEnd;
  }
  AppendLine(&out, format::kMaterials);
  for (int m = 1; m <= ps.material_rows && m <= kMaxMaterials; ++m) {
    AppendInteger(&out, m, 1);
    out += format::kSeparator;
    AppendInteger(&out, tables.type_end[static_cast<std::size_t>(m - 1)], elem_width);
    for (float v : ps.Material(m)) {
      out += format::kSeparator;
      AppendReal(&out, v);
    }
    out += format::kLineEnd;
  }
  out += format::kEnd;
  out += ' ';
  AppendLine(&out, path);
  AppendLine(&out, DateLine(now));
  return out;
}

// The whole file for a generated model, into sink.
Status RenderAnalysisFile(const ParameterSet& ps, const ModelTables& tables, const std::tm& now, std::string_view path,
                          TextSink& sink) {
  if (!tables.topology.ready || !tables.coordinates.ready || !tables.properties.ready) {
    return Status::Error("the model tables were not generated");
  }
  return RenderBody(tables, HeadText(ps, tables), TailText(ps, tables, now, path), sink);
}

}  // namespace

std::string_view PathWithoutPadding(std::string_view path) {
  const std::size_t nul = path.find('\0');
  if (nul != std::string_view::npos) path = path.substr(0, nul);
  while (!path.empty() && path.back() == ' ') path.remove_suffix(1);
  return path;
}

namespace {

// What WriteAnalysisFile refuses before it generates anything.
Status CheckTarget(const ParameterSet& ps) {
  const std::string path(PathWithoutPadding(ps.analysis_file.View()));
  const std::string geom(ps.geom_file.Trimmed());
  if (path.empty()) return Status::Error("no Analysis geometry file name given");
  if (!geom.empty() && NameSameFile(path, geom)) {
    return Status::Error("not written: " + path + " is the Geom file itself, which would be overwritten");
  }
  return Status::Ok();
}

// Writes the file of a model just generated, atomically.
Status WriteGenerated(const ParameterSet& ps, const ModelTables& tables, const std::tm& now) {
  const std::string path(PathWithoutPadding(ps.analysis_file.View()));
  AtomicFile file;
  Status s = file.Open(path);
  if (!s.ok()) return s;
  FileSink sink(file);
  s = RenderAnalysisFile(ps, tables, now, path, sink);
  if (!s.ok()) return s;
  return file.Commit();
}

}  // namespace

Status WriteAnalysisFile(ParameterSet& ps, ModelTables& tables, std::ostream& report, const std::tm& now,
                         std::vector<GeomLineNote>* notes) {
  Status s = CheckTarget(ps);
  if (s.ok()) s = GenerateModel(ps, tables, report, notes);
  if (!s.ok()) return s;
  return WriteGenerated(ps, tables, now);
}

Status RenderAnalysisText(ParameterSet& ps, ModelTables& tables, std::ostream& report, const std::tm& now,
                          std::string* text, std::vector<GeomLineNote>* notes) {
  std::vector<GeomLineNote> read;
  const Status s = GenerateModel(ps, tables, report, &read);
  if (!s.ok()) return s;
  const Status r = RenderGeneratedText(ps, tables, now, text);
  if (r.ok() && notes != nullptr) *notes = std::move(read);
  return r;
}

Status RenderGeneratedText(const ParameterSet& ps, const ModelTables& tables, const std::tm& now, std::string* text) {
  std::string rendered;
  StringSink sink(&rendered);
  const Status s = RenderAnalysisFile(ps, tables, now, PathWithoutPadding(ps.analysis_file.View()), sink);
  if (!s.ok()) return s;
  *text = std::move(rendered);
  return Status::Ok();
}

std::string AnalysisCreatedMessage(const ParameterSet& ps) {
  const std::string_view path = PathWithoutPadding(ps.analysis_file.View());
  return "* Created VESTRA \"GeometryFile\":\r\n" + std::string(path.substr(0, 225));
}

Status WriteForCommandLine(ParameterSet& ps, ModelTables& tables, const std::string& geom,
                           const std::string& analysis_arg, std::ostream& report, std::string* message, bool strict,
                           std::vector<std::string>* warnings) {
  if (geom.empty()) return Status::Error("the Geom file name is empty");
  if (!ps.geom_file.TryAssign(geom)) return Status::Error(geom, 0, "the path is longer than 260 characters");
  const std::string analysis =
      analysis_arg.empty() ? TextOfPath(PathFromText(geom).replace_extension(".dat")) : analysis_arg;
  if (!ps.analysis_file.TryAssign(analysis)) {
    return Status::Error(geom, 0, analysis + ": the path is longer than 260 characters");
  }
  auto of_geom = [&geom](const Status& s) { return s.file().empty() ? Status::Error(geom, 0, s.what()) : s; };
  std::vector<GeomLineNote> notes;
  Status s = CheckTarget(ps);
  if (s.ok()) s = GenerateModel(ps, tables, report, &notes);
  if (!s.ok()) return of_geom(s);
  if (warnings != nullptr || strict) {
    std::vector<std::string> judged = ModelWarnings(ps, notes);
    const bool refused = strict && !judged.empty();
    if (warnings != nullptr) *warnings = std::move(judged);
    if (refused) return Status::Error(geom, 0, kStrictRefusal);
  }
  s = WriteGenerated(ps, tables, LocalTimeNow());
  if (!s.ok()) return of_geom(s);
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
