// SPDX-License-Identifier: MIT
// The Win32 toolkit's conversions between the header's bytes and UTF-16.
#include "platform/win32/system_text.h"
#include "toolkit/win32/win32_internal.h"

namespace kelvara::toolkit::win32 {

// Kelvara's texts and paths are UTF-8 on Windows (the core turns paths into
// UTF-16 the same way), so every text crosses as UTF-8. Bytes that are not
// valid UTF-8 (a hand-edited file in a single-byte encoding) are shown as
// Latin-1 rather than lost, by the core's one rule.
std::wstring FromBytes(std::string_view text) { return system_text::WideFromFileText(text); }

std::string ToBytes(std::wstring_view text) { return system_text::Utf8FromWide(text); }

std::wstring WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int n = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(n > 0 ? n : 0));
  return text;
}

}  // namespace kelvara::toolkit::win32
