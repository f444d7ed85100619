// SPDX-License-Identifier: MIT
// Messages on POSIX systems: the bytes go out as they are.
#include "platform/console.h"

#include <cstdio>

namespace kelvara {

bool WriteMessage(MessageStream stream, std::string_view utf8) {
  std::FILE* file = stream == MessageStream::kOutput ? stdout : stderr;
  return std::fwrite(utf8.data(), 1, utf8.size(), file) == utf8.size() && std::fflush(file) == 0;
}

void SetUpMessageOutput() {}

}  // namespace kelvara
