#include "analysis_file/analysis_file.h"

#include <array>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <mutex>
#include <thread>
#include <vector>

#include "model/files.h"
#include "model/generate.h"
#include "number_text/number_text.h"

namespace kelvara {
namespace {

constexpr std::size_t kFlushSize = 1 << 20;

// Writes filled buffers to the file on a second thread, so that rendering the
// next lines and copying the last ones into the file overlap. At most one
// buffer is in flight; the first failure is kept and reported.
class BackgroundWrites {
 public:
  // Buffers are not cleared when made, so a small file touches little memory.
  static std::unique_ptr<char[]> NewBuffer(std::size_t size) { return std::unique_ptr<char[]>(new char[size]); }

  BackgroundWrites(AtomicFile& file, std::size_t buffer_size) : file_(file), buffer_size_(buffer_size) {}
  BackgroundWrites(const BackgroundWrites&) = delete;
  BackgroundWrites& operator=(const BackgroundWrites&) = delete;
  ~BackgroundWrites() { Finish(); }

  // Takes over buffer[0..used) and gives back a buffer to fill. The thread
  // starts with the first full buffer; a small file is written directly.
  Status Submit(std::unique_ptr<char[]>* buffer, std::size_t used, bool last) {
    if (last && !thread_.joinable()) return file_.Write(std::string_view(buffer->get(), used));
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return !busy_; });
    if (!status_.ok()) return status_;
    std::swap(*buffer, in_flight_);
    if (*buffer == nullptr) *buffer = NewBuffer(buffer_size_);
    used_ = used;
    busy_ = true;
    work_.notify_one();
    return Status::Ok();
  }

  // Waits for the last buffer and ends the thread.
  Status Finish() {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      idle_.wait(lock, [this] { return !busy_; });
      stop_ = true;
      work_.notify_one();
    }
    if (thread_.joinable()) thread_.join();
    return status_;
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      work_.wait(lock, [this] { return busy_ || stop_; });
      if (!busy_) return;
      lock.unlock();
      Status s = file_.Write(std::string_view(in_flight_.get(), used_));
      lock.lock();
      if (status_.ok()) status_ = s;
      busy_ = false;
      idle_.notify_one();
    }
  }

  AtomicFile& file_;
  const std::size_t buffer_size_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable idle_;
  std::unique_ptr<char[]> in_flight_;
  std::size_t used_ = 0;
  bool busy_ = false;
  bool stop_ = false;
  Status status_;
  std::thread thread_;
};

// Builds lines into a buffer and hands full buffers to the file. No line of
// the file is longer than kMaxLine characters (the longest is the end line
// with a path of at most 260 characters), so a line always fits the room
// left after a buffer was handed on at kFlushSize.
class LineWriter {
 public:
  static constexpr std::size_t kMaxLine = 512;

  explicit LineWriter(AtomicFile& file)
      : writes_(file, kFlushSize + kMaxLine), buffer_(BackgroundWrites::NewBuffer(kFlushSize + kMaxLine)) {}

  void Text(std::string_view text) {
    std::memcpy(buffer_.get() + used_, text.data(), text.size());
    used_ += text.size();
  }
  void Separator() {
    std::memcpy(buffer_.get() + used_, "   ", 3);
    used_ += 3;
  }
  void Integer(std::int64_t value, int width) {
    IntegerField(value, width, buffer_.get() + used_);
    used_ += static_cast<std::size_t>(width);
  }
  void Real(float x) { used_ = static_cast<std::size_t>(AppendValueText(x, buffer_.get() + used_) - buffer_.get()); }
  Status EndLine() {
    buffer_[used_++] = '\r';
    buffer_[used_++] = '\n';
    if (used_ < kFlushSize) return Status::Ok();
    const std::size_t used = used_;
    used_ = 0;
    return writes_.Submit(&buffer_, used, false);
  }
  // Hands on what is left and waits until everything is in the file.
  Status Finish() {
    Status s = writes_.Submit(&buffer_, used_, true);
    used_ = 0;
    const Status last = writes_.Finish();
    return s.ok() ? last : s;
  }

 private:
  BackgroundWrites writes_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

void TwoDigits(std::string* out, int v) {
  out->push_back(static_cast<char>('0' + (v / 10) % 10));
  out->push_back(static_cast<char>('0' + v % 10));
}

Status WriteBody(const ParameterSet& ps, ModelTables& tables, const std::tm& now, std::string_view path,
                 LineWriter& w) {
  const std::int32_t nn = tables.node_count;
  const std::int32_t ne = tables.element_count;
  const int node_width = FieldWidth(nn);
  const int elem_width = FieldWidth(ne);
  Status s;
  auto line = [&](std::string_view text) {
    w.Text(text);
    return w.EndLine();
  };

  // Header, title, counts, supports, units.
  if (s.ok()) s = line("// This file was generated by KELVARA");
  if (s.ok()) s = line("// It is the \"Geometry File\" for VESTRA: INPUT program");
  if (s.ok()) s = line(ps.cables_meet ? "// Cables connected at central node" : "// Cables connected with hangers");
  if (s.ok()) s = line("//");
  if (s.ok()) s = line(ps.title.Trimmed());
  if (!s.ok()) return s;
  w.Integer(nn, node_width);
  w.Separator();
  w.Integer(ne, elem_width);
  w.Separator();
  w.Integer(ps.dimensions, 1);
  w.Separator();
  w.Integer(0, 1);
  w.Separator();
  w.Integer(ps.topology_columns, FieldWidth(ps.topology_columns));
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
  if (s.ok()) s = line(ps.unit_length.View());
  if (s.ok()) s = line(ps.unit_area.View());
  if (s.ok()) s = line(ps.unit_force.View());
  if (s.ok()) s = line("NOD&Coordonate:");
  if (!s.ok()) return s;

  // Nodes, read back from the hand-over in pieces of whole nodes.
  constexpr std::size_t kPieceNodes = 1 << 16;
  Status line_status;
  s = tables.coordinates.ReadPieces<float>(
      static_cast<std::size_t>(nn) * 2, kPieceNodes * 2, [&](const float* xy, std::size_t n, std::size_t first) {
        for (std::size_t i = 0; i < n && line_status.ok(); i += 2) {
          w.Integer(static_cast<std::int64_t>((first + i) / 2 + 1), node_width);
          w.Separator();
          w.Real(xy[i]);
          w.Separator();
          w.Real(xy[i + 1]);
          line_status = w.EndLine();
        }
      });
  if (s.ok()) s = line_status;
  if (s.ok()) s = line("NOD&TOPOLOGIE:");
  if (!s.ok()) return s;

  // Node topology.
  s = tables.topology.ReadPieces<std::int32_t>(
      static_cast<std::size_t>(nn) * 4, kPieceNodes * 4,
      [&](const std::int32_t* topo, std::size_t n, std::size_t first) {
        for (std::size_t i = 0; i < n && line_status.ok(); i += 4) {
          w.Integer(static_cast<std::int64_t>((first + i) / 4 + 1), node_width);
          for (std::size_t c = 0; c < 4; ++c) {
            w.Separator();
            w.Integer(topo[i + c], elem_width);
          }
          line_status = w.EndLine();
        }
      });
  if (s.ok()) s = line_status;
  if (s.ok()) s = line("ELEMENTE:");
  if (!s.ok()) return s;

  // Element groups: area and force of each group's last element.
  int groups = 0;
  while (groups < kMaxGroups && tables.group_end[static_cast<std::size_t>(groups)] != 0) ++groups;
  std::vector<std::array<float, 2>> last_props(static_cast<std::size_t>(groups), {0.0f, 0.0f});
  s = tables.properties.ReadPieces<float>(
      static_cast<std::size_t>(ne) * 2, kPieceNodes * 2, [&](const float* props, std::size_t n, std::size_t first) {
        for (int g = 0; g < groups; ++g) {
          const std::int64_t last = tables.group_end[static_cast<std::size_t>(g)];
          if (last < 1) continue;
          const std::size_t i = static_cast<std::size_t>(last - 1) * 2;
          if (i >= first && i < first + n) last_props[static_cast<std::size_t>(g)] = {props[i - first], props[i - first + 1]};
        }
      });
  if (!s.ok()) return s;
  for (int g = 0; g < groups && s.ok(); ++g) {
    const std::int32_t first = g == 0 ? 1 : tables.group_end[static_cast<std::size_t>(g) - 1] + 1;
    w.Integer(first, elem_width);
    w.Separator();
    w.Integer(tables.group_end[static_cast<std::size_t>(g)], elem_width);
    w.Separator();
    w.Real(last_props[static_cast<std::size_t>(g)][0]);
    w.Separator();
    w.Real(last_props[static_cast<std::size_t>(g)][1]);
    s = w.EndLine();
  }
  if (s.ok()) s = line("MATERIALE:");
  if (!s.ok()) return s;

  for (int m = 1; m <= ps.material_rows && m <= kMaxMaterials && s.ok(); ++m) {
    w.Integer(m, 1);
    w.Separator();
    w.Integer(tables.type_end[static_cast<std::size_t>(m - 1)], elem_width);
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

Status WriteAnalysisFile(ParameterSet& ps, ModelTables& tables, std::ostream& report, const std::tm& now) {
  const std::string path(PathWithoutPadding(ps.analysis_file.View()));
  const std::string geom(ps.geom_file.Trimmed());
  if (path.empty()) return Status::Error("no Analysis geometry file name given");
  if (!geom.empty() && SameFile(path, geom)) {
    return Status::Error("not written: " + path + " is the Geom file itself, which would be overwritten");
  }
  Status s = GenerateModel(ps, tables, report);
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
  const std::string_view path = PathWithoutPadding(ps.analysis_file.View());
  return "* Created VESTRA \"GeometryFile\":\r\n" + std::string(path.substr(0, 225));
}

Status WriteForCommandLine(ParameterSet& ps, ModelTables& tables, const std::string& geom,
                           const std::string& analysis_arg, std::ostream& report, std::string* message) {
  if (geom.empty()) return Status::Error("the Geom file name is empty");
  if (!ps.geom_file.TryAssign(geom)) return Status::Error(geom, 0, "the path is longer than 260 characters");
  const std::string analysis =
      analysis_arg.empty() ? std::filesystem::path(geom).replace_extension(".dat").string() : analysis_arg;
  if (!ps.analysis_file.TryAssign(analysis)) {
    return Status::Error(geom, 0, analysis + ": the path is longer than 260 characters");
  }
  const Status s = WriteAnalysisFile(ps, tables, report, LocalTimeNow());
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

// Renders through the file writer into a private temporary file, read back
// and removed; the end line is given the path analysis_file names.
Status RenderAnalysisText(ParameterSet& ps, ModelTables& tables, std::ostream& report, const std::tm& now,
                          std::string* text) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path folder = fs::temp_directory_path(ec);
  if (ec) return Status::Error("no folder for temporary files: " + ec.message());
  std::random_device random;
  const std::string temp =
      (folder / ("kelvara-render-" + std::to_string(random()) + "-" + std::to_string(random()) + ".dat")).string();
  const std::string own(PathWithoutPadding(ps.analysis_file.View()));
  if (!ps.analysis_file.TryAssign(temp)) return Status::Error(temp + ": the path is longer than 260 characters");
  Status s = WriteAnalysisFile(ps, tables, report, now);
  (void)ps.analysis_file.TryAssign(own);
  if (!s.ok()) return s;
  std::ifstream in(temp, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  in.close();
  fs::remove(temp, ec);
  if (!content) return Status::Error(temp + ": cannot read back the rendered file");
  *text = content.str();
  const std::string end = "END_of_FILE: " + temp;
  const std::size_t at = text->rfind(end);
  if (at != std::string::npos) text->replace(at, end.size(), "END_of_FILE: " + own);
  return Status::Ok();
}

}  // namespace kelvara
