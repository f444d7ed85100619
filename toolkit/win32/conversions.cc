// SPDX-License-Identifier: MIT
// The Win32 toolkit's conversions between the header's bytes and UTF-16.
#include "platform/win32/system_text.h"
#include "toolkit/win32/win32_internal.h"

namespace kelvara::toolkit::win32 {

// Kelvara's texts and paths are UTF-8 on Windows (the core turns paths into
// UTF-16 the same way), so every text crosses as UTF-8; a file's text was
// read into UTF-8 where the file was read.
std::wstring FromBytes(std::string_view text) { return system_text::WideFromUtf8(text); }

std::string ToBytes(std::wstring_view text) { return system_text::Utf8FromWide(text); }

std::wstring WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int n = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(n > 0 ? n : 0));
  return text;
}

}  // namespace kelvara::toolkit::win32
