// SPDX-License-Identifier: MIT
// The command line of kelvara-preview, the same on every system: its usage
// text and the parser that reads it into what the program is to do.
#ifndef KELVARA_PREVIEW_ARGUMENTS_H_
#define KELVARA_PREVIEW_ARGUMENTS_H_

#include <functional>
#include <ostream>
#include <string>

#include "io/status.h"
#include "exports/export_plan.h"

namespace kelvara::preview {

extern const char kPreviewUsage[];

struct PreviewArguments {
  std::string file;
  std::string export_to;
  bool exporting = false;
  bool help = false;
  bool version = false;
  bool numbers_given = false;
  bool page_given = false;
  bool tables_given = false;
  ExportOptions options;
};

// Reads argv[1..argc-1]. Returns false with *error set on wrong usage.
bool ParsePreviewArguments(int argc, char** argv, PreviewArguments* args, std::string* error);

// Reads the command line and answers what needs no file: wrong usage (a
// message and a hint on `errors`, status 2), --help and --version (on
// `out`, status 0). Returns true, with *status set, when the program is
// done; false when *args says what to do.
bool ReadCommandLine(int argc, char** argv, PreviewArguments* args, std::ostream& out, std::ostream& errors,
                     int* status);

// "kelvara-preview: FILE:LINE: what is wrong"; a message that names no file
// gets `file`, the file it concerns.
std::string PreviewMessage(const std::string& file, const Status& s);

// How a system's preview writes the drawing (or the report) to a file.
using ExportFunction = std::function<Status(const AnalysisModel& model, const std::string& path,
                                            const ExportOptions& options, ExportOutcome* outcome)>;

// --export: reads the file, writes the export through `write` and reports
// on `errors` (a failure, or numbers that found no room). Returns the exit
// status: 0, or 1 when the file cannot be read or the export not written.
int ExportFromCommandLine(const PreviewArguments& args, const ExportFunction& write, std::ostream& errors);

}  // namespace kelvara::preview

#endif  // KELVARA_PREVIEW_ARGUMENTS_H_
