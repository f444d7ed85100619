// SPDX-License-Identifier: MIT
#include "exports/model_export.h"

#include <array>
#include <filesystem>
#include <ostream>
#include <streambuf>

#include "io/file_system.h"
#include "io/files.h"
#include "check/calculix_deck.h"
#include "exports/dxf_writer.h"
#include "exports/report_source.h"

namespace kelvara::preview {
namespace {

// A stream buffer that hands what is written to an AtomicFile in large
// pieces, and keeps the first failure.
class AtomicFileBuffer : public std::streambuf {
 public:
  // The whole 64 KiB array is the put area from the start, so the ostream copies into it directly
  // and calls overflow only when it is full.
  explicit AtomicFileBuffer(AtomicFile& file) : file_(file) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

  // Writes what is still held. The first failure, or OK.
  const Status& Flush() {
    // Once a write has failed, status_ keeps that failure and no later bytes reach the file; the
    // put area is reset either way, so further output only refills the array and is dropped.
    if (status_.ok() && pptr() > pbase()) status_ = file_.Write({pbase(), static_cast<std::size_t>(pptr() - pbase())});
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return status_;
  }

 protected:
  int_type overflow(int_type c) override {
    // The full buffer goes out first; the character that did not fit then becomes the first byte
    // of the emptied buffer. Returning eof on a failed write makes the ostream set badbit.
    if (!Flush().ok()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return Flush().ok() ? 0 : -1; }

 private:
  AtomicFile& file_;
  std::array<char, 1 << 16> buffer_{};
  Status status_;
};

}  // namespace

bool IsModelExport(ExportFormat format) { return format == ExportFormat::kDxf || format == ExportFormat::kCalculix; }

std::string DeckResultsClash(const std::string& deck_path) {
  // Example: a deck path of out/truss.inp gives out/truss.dat, beside the deck.
  const std::filesystem::path results = PathFromText(deck_path).replace_extension(".dat");
  std::error_code ec;
  // An error while checking, such as an unreadable directory, counts as no clash and gives the
  // empty note.
  if (!std::filesystem::exists(results, ec)) return {};
  return "ccx writes its results to " + TextOfPath(results.filename()) +
         ", over the file of that name; give the deck another name to keep it";
}

Status WriteModelExport(const AnalysisModel& model, const std::string& path, const ExportOptions& options,
                        ExportOutcome* outcome) {
  // Cleared first, so a failed export leaves no note from an earlier call.
  if (outcome != nullptr) *outcome = {};
  const ExportFormat format = ExportFormatOf(path);
  if (!IsModelExport(format)) return Status::Error("cannot export to " + path + ": the name must end in .dxf or .inp");
  // An Analysis geometry file may have any name, .inp too: the export never
  // takes the place of the file it is made from.
  if (!options.source.empty() && NameSameFile(path, options.source)) {
    return Status::Error("cannot export to " + path + ": it is the file the model was read from");
  }
  DeckSource source;
  if (format == ExportFormat::kCalculix) {
    // Refusals come before the file is opened, so a model the deck cannot express creates nothing
    // at path.
    if (Status s = DeckRefusal(model); !s.ok()) return Status::Error("cannot export to " + path + ": " + s.ToString());
    const ReportSource report = ReadReportSource(options.source, model);
    source = {report.name, report.sha256, report.sha256_note};
  }
  AtomicFile file;
  Status s = file.Open(path);
  if (!s.ok()) return s;
  AtomicFileBuffer buffer(file);
  std::ostream out(&buffer);
  if (format == ExportFormat::kDxf) {
    WriteDxf(model, out);
  } else {
    s = WriteCalculixDeck(model, source, out);
    // Returns without Commit, so the partly written deck never takes path's place.
    if (!s.ok()) return Status::Error("cannot export to " + path + ": " + s.ToString());
  }
  // The bytes still held are written before Commit, and a failure from any earlier overflow
  // surfaces here too, since Flush returns the first one.
  s = buffer.Flush();
  if (s.ok()) s = file.Commit();
  if (s.ok() && outcome != nullptr && format == ExportFormat::kCalculix) outcome->note = DeckResultsClash(path);
  return s;
}

}  // namespace kelvara::preview
