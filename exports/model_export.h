// SPDX-License-Identifier: MIT
// The exports of the model for other programs, the same on every system:
// the DXF drawing for CAD (dxf_writer.h) and the CalculiX input deck
// (check/calculix_deck.h). Standard library only.
//
// The file is written through AtomicFile as it is made, so a model of any
// size costs little memory, and a failure (a model the deck cannot
// express, a full disk) leaves an existing file as it was and no stray
// file behind.
#ifndef KELVARA_EXPORTS_MODEL_EXPORT_H_
#define KELVARA_EXPORTS_MODEL_EXPORT_H_

#include <string>

#include "analysis_file/analysis_reader.h"
#include "io/status.h"
#include "exports/export_plan.h"

namespace kelvara::preview {

// True for the formats WriteModelExport writes (DXF and the CalculiX deck).
bool IsModelExport(ExportFormat format);

// Writes the export of `model` that the extension of `path` names. The
// deck's header names options.source, the file the model was read from, by
// its name and SHA-256 as the report does (report_source.h): the SHA-256 of
// its bytes when they still hold the model, or the reason there is none.
// Errors: "cannot export to PATH: what is wrong" for a model the format
// cannot express, or for PATH naming options.source itself ("it is the file
// the model was read from"; the file is left as it is); "cannot write PATH:
// reason" for the file itself. On success,
// outcome->note (when `outcome` is given) warns when ccx, solving the deck,
// would write its results over an existing file (see DeckResultsClash).
Status WriteModelExport(const AnalysisModel& model, const std::string& path, const ExportOptions& options,
                        ExportOutcome* outcome = nullptr);

// ccx writes the results of a deck to a .dat file named after it, beside
// it. When that file exists (the Analysis geometry file the deck was made
// from, say, for a deck named like it), the warning
// "ccx writes its results to DECK.dat, over the file of that name; give the
// deck another name to keep it"; otherwise "".
std::string DeckResultsClash(const std::string& deck_path);

}  // namespace kelvara::preview

#endif  // KELVARA_EXPORTS_MODEL_EXPORT_H_
