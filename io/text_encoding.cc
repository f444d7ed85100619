// SPDX-License-Identifier: MIT
#include "io/text_encoding.h"

#include <algorithm>
#include <cstddef>

namespace kelvara {
namespace {

constexpr char kReplacementCharacter[] = "\xEF\xBF\xBD";  // U+FFFD

// The length of the valid UTF-8 sequence that starts at s[i], with its
// character in *code; 0 when the bytes there are no valid sequence. The
// ranges are those of RFC 3629: the second byte's range after E0, ED, F0 and
// F4 is what excludes overlong forms, surrogates and values above U+10FFFF.
std::size_t SequenceAt(std::string_view s, std::size_t i, char32_t* code) {
  const unsigned char lead = static_cast<unsigned char>(s[i]);
  if (lead < 0x80) {
    *code = lead;
    return 1;
  }
  std::size_t length = 0;
  char32_t c = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;   // below: overlong
    if (lead == 0xED) high = 0x9F;  // above: U+D800 to U+DFFF
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;   // below: overlong
    if (lead == 0xF4) high = 0x8F;  // above: beyond U+10FFFF
  } else {
    return 0;  // a continuation byte, C0, C1 or F5 to FF
  }
  if (s.size() - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char b = static_cast<unsigned char>(s[i + k]);
    if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return 0;
    c = (c << 6) | (b & 0x3Fu);
  }
  *code = c;
  return length;
}

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

void Refuse(std::string_view character, std::vector<std::string>* refused) {
  if (std::find(refused->begin(), refused->end(), character) == refused->end()) refused->emplace_back(character);
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  char32_t code = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = SequenceAt(bytes, i, &code);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string Utf8FromLatin1(std::string_view latin1) {
  std::string out;
  out.reserve(2 * latin1.size());
  for (const char b : latin1) AppendUtf8(static_cast<unsigned char>(b), &out);
  return out;
}

std::string ShownText(std::string_view file_bytes) {
  if (IsValidUtf8(file_bytes)) return std::string(file_bytes);
  return Utf8FromLatin1(file_bytes);
}

std::string MessageExcerpt(std::string_view file_bytes) {
  std::string shown = ShownText(file_bytes);
  if (shown.size() <= kMessageExcerptBytes) return shown;
  std::size_t cut = kMessageExcerptBytes;
  // Back to the start of the character the limit falls in (shown is UTF-8).
  while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;
  shown.resize(cut);
  return shown + "...";
}

std::string Latin1FromUtf8(std::string_view typed, std::vector<std::string>* refused) {
  std::string out;
  char32_t code = 0;
  for (std::size_t i = 0; i < typed.size();) {
    const std::size_t length = SequenceAt(typed, i, &code);
    if (length == 0) {
      Refuse(kReplacementCharacter, refused);
      ++i;
      continue;
    }
    if (code <= 0xFF) {
      out.push_back(static_cast<char>(code));
    } else {
      Refuse(typed.substr(i, length), refused);
    }
    i += length;
  }
  return out;
}

std::string QuotedCharacters(const std::vector<std::string>& characters) {
  std::string names;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    names += (i == 0 ? "" : i + 1 == characters.size() ? " and " : ", ") + ("'" + characters[i] + "'");
  }
  return names;
}

char32_t NextCharacter(std::string_view utf8, std::size_t* i) {
  char32_t code = 0;
  const std::size_t length = SequenceAt(utf8, *i, &code);
  *i += length == 0 ? 1 : length;
  return length == 0 ? U'\uFFFD' : code;
}

std::string XmlText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t at = i;
    const char32_t code = NextCharacter(utf8, &i);
    switch (code) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        if (code < 0x20 || code == 0xFFFE || code == 0xFFFF) {
          out.push_back(' ');
        } else if (i - at == 1 && static_cast<unsigned char>(utf8[at]) >= 0x80) {
          out += kReplacementCharacter;  // a byte that starts no sequence
        } else {
          out.append(utf8, at, i - at);
        }
    }
  }
  return out;
}

}  // namespace kelvara
