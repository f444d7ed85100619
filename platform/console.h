// SPDX-License-Identifier: MIT
// The programs' messages on standard output and standard error.
//
// Kelvara's texts are UTF-8 on every system. On POSIX systems the bytes go
// out as they are. On Windows a console shows bytes in its own code page
// (437, 850, 1252, ...), so a path such as C:\Users\Zoë\Brücke 桥.geo would
// come out garbled: there, text bound for a console is written as UTF-16
// with WriteConsoleW, which shows every character whatever the code page,
// and text bound for a file or a pipe is written as UTF-8 bytes with CR LF
// line ends, as Windows text files have them. A window program (the dialog,
// the preview) started from a command prompt has no console of its own; its
// messages then go to the prompt's console.
//
// platform/posix/console.cc and platform/win32/console.cc implement it.
#ifndef KELVARA_PLATFORM_CONSOLE_H_
#define KELVARA_PLATFORM_CONSOLE_H_

#include <string_view>

namespace kelvara {

enum class MessageStream { kOutput, kError };

// Writes `utf8` to the program's standard output or error, as described
// above. Returns false when it could not be written (no such stream, a
// closed pipe); messages are best effort, so callers need not check.
bool WriteMessage(MessageStream stream, std::string_view utf8);

// Makes std::cout and std::cerr write through WriteMessage, so that every
// message a program prints reads right. Call once at the start of main.
// Does nothing on POSIX systems.
void SetUpMessageOutput();

}  // namespace kelvara

#endif  // KELVARA_PLATFORM_CONSOLE_H_
