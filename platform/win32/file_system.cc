// SPDX-License-Identifier: MIT
// The core's file operations on Windows: paths are UTF-8 in Kelvara and
// UTF-16 for the system, converted here.
#include "io/file_system.h"

#include <windows.h>

#include "platform/win32/system_text.h"

namespace kelvara {

using system_text::WideFromUtf8;

std::filesystem::path PathFromText(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string TextOfPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::FILE* OpenForReading(const std::string& path) { return _wfopen(WideFromUtf8(path).c_str(), L"rb"); }

bool StandardErrorIsTerminal() {
  // A console answers GetConsoleMode; a file, a pipe and the NUL device do not.
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace kelvara
