// SPDX-License-Identifier: MIT
// Running another program to its end, for the jobs that hand work to one
// (`kelvara check` runs the CalculiX solver ccx), and finding it.
//
// A program is always started with a list of arguments, never through a
// shell: on POSIX systems with posix_spawn, on Windows with CreateProcessW
// and a command line quoted so that the program receives exactly the
// arguments given (platform/win32/command_line.h). Paths and texts are
// Kelvara's (UTF-8 on Windows, io/file_system.h).
//
// platform/posix/process.cc and platform/win32/process.cc implement it.
#ifndef KELVARA_PLATFORM_PROCESS_H_
#define KELVARA_PLATFORM_PROCESS_H_

#include <optional>
#include <string>
#include <vector>

namespace kelvara {

// The family of systems the program runs on: what a message about a
// missing program must tell (a Debian package, or a program of one's own).
enum class SystemKind { kPosix, kWindows };
SystemKind ThisSystem();

// The file name of the program `name` on this system: `name` itself, or
// `name` with ".exe" on Windows.
std::string ProgramFileName(const std::string& name);

// The value of the environment variable `name`, or nothing when it is not
// set.
std::optional<std::string> EnvironmentValue(const std::string& name);

// The folders of `search_path`, a PATH value (separated by ':', by ';' on
// Windows), in order: the first that holds a file ProgramFileName(name) that
// may be run, as a path; "" when none does. Empty entries are skipped (they
// would mean the current folder, which is never searched).
std::string FindOnSearchPath(const std::string& name, const std::string& search_path);

struct ProgramRun {
  bool started = false;
  int exit_status = 0;   // when started and it ended on its own
  bool crashed = false;  // when started: ended by a signal or an unhandled exception
  std::string error;     // why it did not start
};

// Starts `program` (a path; a relative one is taken from the current
// folder) with `arguments` in the folder `folder`, its standard input empty
// and its standard output and error both written to the file `log_path`
// (made, or emptied when it exists), and waits for its end.
// Guarantees: no shell sees the arguments; the caller's own current folder
// does not change.
// Errors: result.started is false and result.error says why (the log file
// cannot be made, the program cannot be started).
ProgramRun RunProgramInFolder(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& folder, const std::string& log_path);

}  // namespace kelvara

#endif  // KELVARA_PLATFORM_PROCESS_H_
