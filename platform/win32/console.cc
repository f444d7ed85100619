// SPDX-License-Identifier: MIT
// Messages on Windows: UTF-16 through WriteConsoleW on a console, UTF-8
// bytes with CR LF line ends elsewhere (see platform/console.h).
#include "platform/console.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <string>

#include "platform/win32/system_text.h"

namespace kelvara {
namespace {

// The handle a stream writes to. A window program has no standard handles
// unless its caller redirected them; started from a command prompt, it
// writes to the prompt's console.
HANDLE StreamHandle(MessageStream stream) {
  HANDLE handle = GetStdHandle(stream == MessageStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) return handle;
  static const HANDLE parent_console = [] {
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return INVALID_HANDLE_VALUE;
    return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
  }();
  return parent_console;
}

bool WriteToConsole(HANDLE console, std::string_view utf8) {
  const std::wstring wide = system_text::WideFromUtf8(utf8);
  // Consoles take a limited amount at once.
  constexpr std::size_t kChunk = 8192;
  for (std::size_t at = 0; at < wide.size();) {
    const DWORD n = static_cast<DWORD>(std::min(kChunk, wide.size() - at));
    DWORD written = 0;
    if (!WriteConsoleW(console, wide.data() + at, n, &written, nullptr) || written == 0) return false;
    at += written;
  }
  return true;
}

bool WriteBytes(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD n = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
    if (!WriteFile(file, bytes.data(), n, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// The number of leading bytes of `text` that end on a whole UTF-8
// character: a character cut at the end waits for its other bytes.
std::size_t WholeCharacters(std::string_view text) {
  const std::size_t n = text.size();
  for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
    const auto byte = static_cast<unsigned char>(text[n - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? n - back : n;
  }
  return n;
}

// A stream buffer that hands whole characters to WriteMessage.
class MessageBuffer final : public std::streambuf {
 public:
  explicit MessageBuffer(MessageStream stream) : stream_(stream) { setp(buffer_, buffer_ + kSize); }

 protected:
  int_type overflow(int_type c) override {
    if (!Flush()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return Flush() ? 0 : -1; }

 private:
  bool Flush() {
    const auto n = static_cast<std::size_t>(pptr() - pbase());
    const std::size_t whole = WholeCharacters(std::string_view(pbase(), n));
    const bool ok = whole == 0 || WriteMessage(stream_, std::string_view(pbase(), whole));
    const std::size_t rest = n - whole;
    std::memmove(buffer_, buffer_ + whole, rest);
    setp(buffer_, buffer_ + kSize);
    pbump(static_cast<int>(rest));
    return ok;
  }

  static constexpr std::size_t kSize = 4096;
  MessageStream stream_;
  char buffer_[kSize];
};

}  // namespace

bool WriteMessage(MessageStream stream, std::string_view utf8) {
  const HANDLE handle = StreamHandle(stream);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) return WriteToConsole(handle, utf8);
  std::string bytes;
  bytes.reserve(utf8.size() + utf8.size() / 16);
  char previous = '\0';
  for (const char c : utf8) {
    if (c == '\n' && previous != '\r') bytes += '\r';
    bytes += c;
    previous = c;
  }
  return WriteBytes(handle, bytes);
}

void SetUpMessageOutput() {
  // Never destroyed: the standard streams are flushed once more at exit,
  // after static objects may be gone.
  static MessageBuffer* const output = new MessageBuffer(MessageStream::kOutput);
  static MessageBuffer* const error = new MessageBuffer(MessageStream::kError);
  std::cout.flush();
  std::cerr.flush();
  std::cout.rdbuf(output);
  std::cerr.rdbuf(error);
  std::clog.rdbuf(error);
}

}  // namespace kelvara
