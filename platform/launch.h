// Starting Kelvara's other programs from the command-line executable.
//
// The `kelvara` executable links only the core so that a command-line run
// costs no GUI start-up. With no arguments it hands the process over to the
// dialog program, `kelvara-dialog`, looked for beside the executable and then
// in Kelvara's private program folder of an installation.
#ifndef KELVARA_PLATFORM_LAUNCH_H_
#define KELVARA_PLATFORM_LAUNCH_H_

#include <string>

namespace kelvara {

// The folder holding the running executable, or "" when it cannot be told.
std::string ExecutableFolder();

// Replaces the process by the program `name` found beside the executable (or
// in the libexec/kelvara or lib/kelvara folder beside its folder), with argv[0] as its only argument.
// Returns only on failure, with the reason in *error.
void ReplaceWithSiblingProgram(const std::string& name, std::string* error);

}  // namespace kelvara

#endif  // KELVARA_PLATFORM_LAUNCH_H_
