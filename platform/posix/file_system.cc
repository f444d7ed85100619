// SPDX-License-Identifier: MIT
// The core's file operations on POSIX systems: paths are bytes, passed on as
// they are.
#include "io/file_system.h"

#include <unistd.h>

namespace kelvara {

std::filesystem::path PathFromText(const std::string& text) { return std::filesystem::path(text); }

std::string TextOfPath(const std::filesystem::path& path) { return path.string(); }

std::FILE* OpenForReading(const std::string& path) { return std::fopen(path.c_str(), "rb"); }

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace kelvara
