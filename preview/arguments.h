// SPDX-License-Identifier: MIT
// The command line of kelvara-preview, the same on every system: its usage
// text and the parser that reads it into what the program is to do.
#ifndef KELVARA_PREVIEW_ARGUMENTS_H_
#define KELVARA_PREVIEW_ARGUMENTS_H_

#include <string>

#include "preview/export_plan.h"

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
  ExportOptions options;
};

// Reads argv[1..argc-1]. Returns false with *error set on wrong usage.
bool ParsePreviewArguments(int argc, char** argv, PreviewArguments* args, std::string* error);

}  // namespace kelvara::preview

#endif  // KELVARA_PREVIEW_ARGUMENTS_H_
