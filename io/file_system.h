// SPDX-License-Identifier: MIT
// The file operations whose form differs from system to system, for the
// core. A path is text in the program's encoding: the bytes the system gives
// on POSIX systems, UTF-8 on Windows (where the system's own paths are UTF-16
// and the C library's narrow functions would lose every character outside
// the ANSI code page). Implemented in platform/posix/ and platform/win32/.
#ifndef KELVARA_IO_FILE_SYSTEM_H_
#define KELVARA_IO_FILE_SYSTEM_H_

#include <cstdio>
#include <filesystem>
#include <string>

namespace kelvara {

// The path named by `text`, for std::filesystem.
std::filesystem::path PathFromText(const std::string& text);
// The text of `path`; PathFromText(TextOfPath(p)) == p.
std::string TextOfPath(const std::filesystem::path& path);

// Opens an existing file for reading bytes ("rb"). Returns nullptr with errno
// set on failure.
std::FILE* OpenForReading(const std::string& path);

// True when standard error is a terminal (a console window on Windows), where
// a line may be rewritten in place; false for a file or a pipe.
bool StandardErrorIsTerminal();

}  // namespace kelvara

#endif  // KELVARA_IO_FILE_SYSTEM_H_
