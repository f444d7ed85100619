// SPDX-License-Identifier: MIT
#include "exports/model_export.h"

#include <filesystem>
#include <ostream>

#include "io/file_system.h"
#include "io/files.h"
#include "check/calculix_deck.h"
#include "exports/dxf_writer.h"
#include "exports/report_source.h"

namespace kelvara::preview {

bool IsModelExport(ExportFormat format) { return format == ExportFormat::kDxf || format == ExportFormat::kCalculix; }

std::string DeckResultsClash(const std::string& deck_path) {
  const std::filesystem::path results = PathFromText(deck_path).replace_extension(".dat");
  std::error_code ec;
  if (!std::filesystem::exists(results, ec)) return {};
  return "ccx writes its results to " + TextOfPath(results.filename()) +
         ", over the file of that name; give the deck another name to keep it";
}

Status WriteModelExport(const AnalysisModel& model, const std::string& path, const ExportOptions& options,
                        ExportOutcome* outcome) {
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
    if (Status s = DeckRefusal(model); !s.ok()) return Status::Error("cannot export to " + path + ": " + s.ToString());
    const ReportSource report = ReadReportSource(options.source, model);
    source = {report.name, report.sha256, report.sha256_note};
  }
  Status s = WriteFileStreamed(path, [&](std::ostream& out) {
    if (format == ExportFormat::kDxf) {
      WriteDxf(model, out);
      return Status::Ok();
    }
    const Status deck = WriteCalculixDeck(model, source, out);
    return deck.ok() ? deck : Status::Error("cannot export to " + path + ": " + deck.ToString());
  });
  if (s.ok() && outcome != nullptr && format == ExportFormat::kCalculix) outcome->note = DeckResultsClash(path);
  return s;
}

}  // namespace kelvara::preview
