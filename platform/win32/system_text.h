// SPDX-License-Identifier: MIT
// Text at the edge of the Windows API: Kelvara holds UTF-8, Windows takes and
// gives UTF-16 (these routines only convert; which characters a file's bytes
// stand for is io/text_encoding.h's to say); and the reason for a failed
// Windows call, worded as the same failure is worded on Linux wherever there
// is such a wording, so that messages read alike on both systems.
#ifndef KELVARA_PLATFORM_WIN32_SYSTEM_TEXT_H_
#define KELVARA_PLATFORM_WIN32_SYSTEM_TEXT_H_

#include <windows.h>

#include <string>
#include <string_view>

namespace kelvara::system_text {

// Invalid UTF-8 becomes U+FFFD, never an error: a path that cannot be
// converted then names no existing file and fails where it is used.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

// "No such file or directory", "Permission denied", "No space left on
// device", ... for the common codes; the system's own text otherwise.
std::string ReasonForError(DWORD error);

// The errno value that matches a Windows error code (EIO when none does).
int ErrnoForError(DWORD error);

}  // namespace kelvara::system_text

#endif  // KELVARA_PLATFORM_WIN32_SYSTEM_TEXT_H_
