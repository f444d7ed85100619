// SPDX-License-Identifier: MIT
// Starting Kelvara's other programs from the command-line executable.
//
// The `kelvara` executable links only the core so that a command-line run
// costs no GUI start-up. With no arguments it hands the process over to the
// dialog program, `kelvara-dialog` (with --edit too), looked for beside the
// executable, where every installation puts it.
//
// platform/posix/launch.cc serves POSIX systems; platform/win32/launch.cc serves
// Windows, where the dialog program is started as a child process whose exit
// status becomes kelvara.exe's own.
#ifndef KELVARA_PLATFORM_LAUNCH_H_
#define KELVARA_PLATFORM_LAUNCH_H_

#include <string>
#include <vector>

namespace kelvara {

// The folder holding the running executable, or "" when it cannot be told.
std::string ExecutableFolder();

// Replaces the process by the program `name` found beside the executable,
// giving it its own path as argument 0 and then `arguments` as they are, as a list (no
// shell sees them). Returns only on failure, with the reason in *error.
void ReplaceWithSiblingProgram(const std::string& name, const std::vector<std::string>& arguments, std::string* error);

// The program's arguments, argv[0] first, as Kelvara's text: on Windows
// taken from the system's UTF-16 command line and converted to UTF-8, so that
// no character outside the ANSI code page is lost; elsewhere argv as it is.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

}  // namespace kelvara

#endif  // KELVARA_PLATFORM_LAUNCH_H_
