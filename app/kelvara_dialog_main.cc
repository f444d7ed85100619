// SPDX-License-Identifier: MIT
// kelvara-dialog: the Kelvara dialog. `kelvara` with no arguments starts it.
// It answers its command line as `kelvara` does (app/command_line.h); with
// no file or --edit GEOMFILE it shows the Main dialog (ui/main_dialog.h).
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/about.h"
#include "app/command_line.h"
#include "platform/console.h"
#include "toolkit/toolkit.h"
#include "ui/main_dialog.h"

int main(int argc, char** argv) {
  kelvara::SetUpMessageOutput();
  kelvara::toolkit::Runtime runtime(argc, argv);
  runtime.SetAboutText(kelvara::AboutText());
  std::vector<std::string> arguments;
  for (int i = 1; i < runtime.ArgumentCount(); ++i) arguments.push_back(runtime.Argument(i));
  const kelvara::CommandLine command = kelvara::ParseCommandLine(arguments);
  if (const std::optional<int> status = kelvara::AnswerWithoutDialog(command, std::cout, std::cerr, "kelvara-dialog"))
    return *status;
  return kelvara::RunKelvara(runtime, command.geom_file);
}
