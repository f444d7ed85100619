// SPDX-License-Identifier: MIT
// What the files of the preview's Win32 window share: the program's name,
// the panel's least width, and UTF-8 texts in and out of controls. Private
// to preview/win32/.
#ifndef KELVARA_PREVIEW_WIN32_WINDOW_PARTS_H_
#define KELVARA_PREVIEW_WIN32_WINDOW_PARTS_H_

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/win32/system_text.h"

namespace kelvara::preview::win32_window {

inline constexpr wchar_t kAppName[] = L"Kelvara Preview";
inline constexpr int kPanelWidth = 440;

inline std::wstring Wide(const std::string& utf8) { return system_text::WideFromUtf8(utf8); }

inline void SetText(HWND control, const std::string& utf8) { SetWindowTextW(control, Wide(utf8).c_str()); }

inline std::string GetText(HWND control) {
  const int length = GetWindowTextLengthW(control);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(control, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  return system_text::Utf8FromWide(text);
}

// The last part of a path.
inline std::string FileName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A path as Windows writes it, with backslashes.
inline std::string NativePath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

}  // namespace kelvara::preview::win32_window

#endif  // KELVARA_PREVIEW_WIN32_WINDOW_PARTS_H_
