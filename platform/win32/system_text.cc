// SPDX-License-Identifier: MIT
#include "platform/win32/system_text.h"

#include <cerrno>
#include <cstring>

namespace kelvara::system_text {

// Converts text between UTF-8 and the UTF-16 that the Windows API uses, and turns a Windows error
// code into an errno value and a readable reason. Each conversion calls the system twice. The
// first call has no buffer and returns the length needed; the second fills a string of exactly
// that length. Lengths are passed explicitly, so no terminating null is read or written.
// ReasonForError calls ErrnoForError first and uses the system's message text only for codes that
// map to EIO.
std::wstring WideFromUtf8(std::string_view text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string Utf8FromWide(std::wstring_view text) {
  if (text.empty()) return {};
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), n, nullptr, nullptr);
  return utf8;
}

// Several Windows codes fold into one errno value. ERROR_BAD_NET_NAME and ERROR_FILE_NOT_FOUND
// both give ENOENT, and any code not listed gives EIO.
int ErrnoForError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_CANNOT_MAKE:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EIO;
  }
}

std::string ReasonForError(DWORD error) {
  const int e = ErrnoForError(error);
  // A mapped code takes the C library's wording for that errno value.
  if (e != EIO) return std::strerror(e);
  wchar_t* buffer = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
  // through the pointer it is given, hence the cast of &buffer. That memory is released with
  // LocalFree below.
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
      MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string reason;
  if (n > 0 && buffer != nullptr) reason = Utf8FromWide(std::wstring_view(buffer, n));
  if (buffer != nullptr) LocalFree(buffer);
  // The system ends its texts with a full stop and a line end.
  while (!reason.empty() &&
         (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ' || reason.back() == '.')) {
    reason.pop_back();
  }
  // A code with no system text still gets a message, such as "system error 1234".
  if (reason.empty()) reason = "system error " + std::to_string(error);
  return reason;
}

}  // namespace kelvara::system_text
