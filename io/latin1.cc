// SPDX-License-Identifier: MIT
#include "io/latin1.h"

#include <algorithm>

namespace kelvara {

std::string Latin1FromUtf8(std::string_view utf8, std::vector<std::string>* refused) {
  std::string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte alone sets how many bytes the character takes; a sequence cut off at the end
    // of the text is shorter than that.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::string_view character = utf8.substr(i, length);
    i += character.size();
    if (length == 1) {
      out.push_back(static_cast<char>(lead));
      continue;
    }
    if (length == 2 && character.size() == 2) {
      // Two-byte characters up to U+00FF map to one Latin-1 byte: C3 A9 gives (0x03 << 6) | 0x29 =
      // 0xE9.
      const unsigned code = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(character[1]) & 0x3Fu);
      if (code <= 0xFF) {
        out.push_back(static_cast<char>(code));
        continue;
      }
    }
    // Anything else is left out of the result and listed once in *refused, in first-seen order,
    // with entries already there counting as seen.
    if (std::find(refused->begin(), refused->end(), character) == refused->end()) refused->emplace_back(character);
  }
  return out;
}

// Joins as 'a', as 'a' and 'b', or as 'a', 'b' and 'c'; no characters give empty text.
std::string QuotedCharacters(const std::vector<std::string>& characters) {
  std::string names;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    names += (i == 0 ? "" : i + 1 == characters.size() ? " and " : ", ") + ("'" + characters[i] + "'");
  }
  return names;
}

}  // namespace kelvara
