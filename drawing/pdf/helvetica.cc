// SPDX-License-Identifier: MIT
#include "drawing/pdf/helvetica.h"

#include <array>
#include <cstdint>

#include "io/text_encoding.h"

namespace kelvara::preview {
namespace {

// The advance widths of Helvetica and Helvetica-Bold in 1/1000 em, for the
// character codes 32 to 255 of WinAnsiEncoding; 0 where the encoding has no
// character. These are the standard font metrics every PDF reader uses for
// the two fonts, so text measured here is set exactly this wide.
constexpr std::array<std::uint16_t, 224> kRegular = {
    278,  278, 355, 556, 556, 889,  667,  191,  333, 333,  389, 584, 278,  333, 278, 278,  // 0x20
    556,  556, 556, 556, 556, 556,  556,  556,  556, 556,  278, 278, 584,  584, 584, 556,  // 0x30
    1015, 667, 667, 722, 722, 667,  611,  778,  722, 278,  500, 667, 556,  833, 722, 778,  // 0x40
    667,  778, 722, 667, 611, 722,  667,  944,  667, 667,  611, 278, 278,  278, 469, 556,  // 0x50
    333,  556, 556, 500, 556, 556,  278,  556,  556, 222,  222, 500, 222,  833, 556, 556,  // 0x60
    556,  556, 333, 500, 278, 556,  500,  722,  500, 500,  500, 334, 260,  334, 584, 0,    // 0x70
    556,  0,   222, 556, 333, 1000, 556,  556,  333, 1000, 667, 333, 1000, 0,   611, 0,    // 0x80
    0,    222, 222, 333, 333, 350,  556,  1000, 333, 1000, 500, 333, 944,  0,   500, 667,  // 0x90
    278,  333, 556, 556, 556, 556,  260,  556,  333, 737,  370, 556, 584,  333, 737, 333,  // 0xA0
    400,  584, 333, 333, 333, 556,  537,  278,  333, 333,  365, 556, 834,  834, 834, 611,  // 0xB0
    667,  667, 667, 667, 667, 667,  1000, 722,  667, 667,  667, 667, 278,  278, 278, 278,  // 0xC0
    722,  722, 778, 778, 778, 778,  778,  584,  778, 722,  722, 722, 722,  667, 667, 611,  // 0xD0
    556,  556, 556, 556, 556, 556,  889,  500,  556, 556,  556, 556, 278,  278, 278, 278,  // 0xE0
    556,  556, 556, 556, 556, 556,  556,  584,  611, 556,  556, 556, 556,  500, 556, 500,  // 0xF0
};
constexpr std::array<std::uint16_t, 224> kBold = {
    278, 333, 474, 556, 556, 889,  722,  238,  333, 333,  389, 584, 278,  333, 278, 278,  // 0x20
    556, 556, 556, 556, 556, 556,  556,  556,  556, 556,  333, 333, 584,  584, 584, 611,  // 0x30
    975, 722, 722, 722, 722, 667,  611,  778,  722, 278,  556, 722, 611,  833, 722, 778,  // 0x40
    667, 778, 722, 667, 611, 722,  667,  944,  667, 667,  611, 333, 278,  333, 584, 556,  // 0x50
    333, 556, 611, 556, 611, 556,  333,  611,  611, 278,  278, 556, 278,  889, 611, 611,  // 0x60
    611, 611, 389, 556, 333, 611,  556,  778,  556, 556,  500, 389, 280,  389, 584, 0,    // 0x70
    556, 0,   278, 556, 500, 1000, 556,  556,  333, 1000, 667, 333, 1000, 0,   611, 0,    // 0x80
    0,   278, 278, 500, 500, 350,  556,  1000, 333, 1000, 556, 333, 944,  0,   500, 667,  // 0x90
    278, 333, 556, 556, 556, 556,  280,  556,  333, 737,  370, 556, 584,  333, 737, 333,  // 0xA0
    400, 584, 333, 333, 333, 611,  556,  278,  333, 333,  365, 556, 834,  834, 834, 611,  // 0xB0
    722, 722, 722, 722, 722, 722,  1000, 722,  667, 667,  667, 667, 278,  278, 278, 278,  // 0xC0
    722, 722, 778, 778, 778, 778,  778,  584,  778, 722,  722, 722, 722,  667, 667, 611,  // 0xD0
    556, 556, 556, 556, 556, 556,  889,  556,  556, 556,  556, 556, 278,  278, 278, 278,  // 0xE0
    611, 611, 611, 611, 611, 611,  611,  584,  611, 611,  611, 611, 611,  556, 611, 556,  // 0xF0
};

// Ascender and descender of the family, in 1/1000 em.
constexpr double kAscent = 718;
constexpr double kDescent = 207;

// WinAnsiEncoding's codes 128 to 159, as Unicode code points (0: none).
constexpr std::array<char32_t, 32> kCodes128 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

std::string WinAnsiText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = NextCharacter(utf8, &i);
    unsigned char code = '?';
    if (c < 0x20 || c == 0x7F) {
      code = ' ';
    } else if (c < 0x7F || (c >= 0xA0 && c <= 0xFF)) {
      code = static_cast<unsigned char>(c);
    } else {
      for (std::size_t k = 0; k < kCodes128.size(); ++k) {
        if (kCodes128[k] != 0 && kCodes128[k] == c) code = static_cast<unsigned char>(0x80 + k);
      }
    }
    out += static_cast<char>(code);
  }
  return out;
}

double WinAnsiWidth(std::string_view win_ansi, bool bold) {
  const std::array<std::uint16_t, 224>& widths = bold ? kBold : kRegular;
  double units = 0;
  for (const char ch : win_ansi) {
    const auto code = static_cast<unsigned char>(ch);
    if (code >= 32) units += widths[code - 32];
  }
  return units / 1000;
}

TextSize MeasureHelvetica(std::string_view text, const SceneFont& font) {
  return {WinAnsiWidth(WinAnsiText(text), font.bold) * font.pixel_size, kAscent / 1000 * font.pixel_size,
          kDescent / 1000 * font.pixel_size};
}

}  // namespace kelvara::preview
