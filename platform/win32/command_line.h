// SPDX-License-Identifier: MIT
// Windows command lines. A Windows program receives one string and splits it
// into arguments itself (CommandLineToArgvW and the C library follow the same
// rules: blanks separate, quotes group, backslashes escape only quotes), so a
// program started with a list of arguments needs them joined by the inverse
// of those rules. Pure text; no system calls.
#ifndef KELVARA_PLATFORM_WIN32_COMMAND_LINE_H_
#define KELVARA_PLATFORM_WIN32_COMMAND_LINE_H_

#include <string>
#include <vector>

namespace kelvara {

// One argument as it must appear in a command line so that the program
// receives exactly `argument` (an empty one included).
std::wstring QuoteArgument(const std::wstring& argument);

// The command line for starting `program` with `arguments`. The program's
// own path is always quoted and taken literally (a path holds no quotes).
std::wstring BuildCommandLine(const std::wstring& program, const std::vector<std::wstring>& arguments);

}  // namespace kelvara

#endif  // KELVARA_PLATFORM_WIN32_COMMAND_LINE_H_
