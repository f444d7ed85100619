// SPDX-License-Identifier: MIT
// A file's bytes as shown text, typed text as a file's bytes, and the XML
// form of the SVG: tables of the cases that matter, and sweeps that hold the
// decoder to the counts the Unicode standard gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/text_encoding.h"

namespace kelvara {
namespace {

// The UTF-8 form of a character, written out here rather than by the module.
std::string Utf8Of(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

TEST(TextEncodingTest, FileBytesAsShownText) {
  const struct {
    const char* what;
    std::string bytes;
    bool utf8;
    std::string shown;
  } cases[] = {
      {"empty", "", true, ""},
      {"ASCII", "Deck 1, m2", true, "Deck 1, m2"},
      {"Latin-1, as the dialog stores it",
       "Br\xfc"
       "cke \xfc"
       "ber den Fluss",
       false, "Br\u00fccke \u00fcber den Fluss"},
      {"Latin-1 signs",
       "m\xb2 \xb0"
       "C \xb5m",
       false,
       "m\u00b2 \u00b0"
       "C \u00b5m"},
      {"Latin-1 at the top of its range", "\xff", false, "\u00ff"},
      {"Latin-1 C1 range", "\x85", false, "\u0085"},
      {"UTF-8, 2 bytes",
       "Br\xc3\xbc"
       "cke m\xc2\xb2",
       true, "Br\u00fccke m\u00b2"},
      {"UTF-8, 2 bytes, lowest", "\xc2\x80", true, "\u0080"},
      {"UTF-8, 3 bytes", "\xe2\x82\xac \xe6\x9d\xb1", true, "\u20ac \u6771"},
      {"UTF-8, 3 bytes, lowest", "\xe0\xa0\x80", true, "\u0800"},
      {"UTF-8, 3 bytes, either side of the surrogates", "\xed\x9f\xbf\xee\x80\x80", true, "\ud7ff\ue000"},
      {"UTF-8, 3 bytes, U+FFFE and U+FFFF", "\xef\xbf\xbe\xef\xbf\xbf", true, "\xef\xbf\xbe\xef\xbf\xbf"},
      {"UTF-8, 4 bytes", "\xf0\x9f\x8c\x89", true, "\U0001f309"},
      {"UTF-8, 4 bytes, lowest and highest", "\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", true, "\U00010000\U0010ffff"},
      {"overlong, 2 bytes", "\xc0\xaf", false, "\u00c0\u00af"},
      {"overlong, 2 bytes, C1", "\xc1\xbf", false, "\u00c1\u00bf"},
      {"overlong, 3 bytes", "\xe0\x80\xaf", false, "\u00e0\u0080\u00af"},
      {"overlong, 3 bytes, highest", "\xe0\x9f\xbf", false, "\u00e0\u009f\u00bf"},
      {"overlong, 4 bytes", "\xf0\x8f\xbf\xbf", false, "\u00f0\u008f\u00bf\u00bf"},
      {"surrogate, lowest", "Pier \xed\xa0\x80", false, "Pier \u00ed\u00a0\u0080"},
      {"surrogate, highest", "\xed\xbf\xbf", false, "\u00ed\u00bf\u00bf"},
      {"surrogate pair in UTF-8 form", "\xed\xa0\xbd\xed\xbc\x89", false, "\u00ed\u00a0\u00bd\u00ed\u00bc\u0089"},
      {"above U+10FFFF, lead F4", "\xf4\x90\x80\x80", false, "\u00f4\u0090\u0080\u0080"},
      {"above U+10FFFF, lead F5", "\xf5\x80\x80\x80", false, "\u00f5\u0080\u0080\u0080"},
      {"cut short at the end, 2 bytes", "Br\xc3", false, "Br\u00c3"},
      {"cut short at the end, 3 bytes", "\xe2\x82", false, "\u00e2\u0082"},
      {"cut short at the end, 4 bytes", "\xf0\x9f\x8c", false, "\u00f0\u009f\u008c"},
      {"cut short by an ASCII byte",
       "\xe2\x82"
       "A",
       false,
       "\u00e2\u0082"
       "A"},
      {"a continuation byte alone",
       "A\x80"
       "B",
       false,
       "A\u0080"
       "B"},
      {"valid UTF-8 beside one Latin-1 byte: all Latin-1", "\xc3\xbc\xfc", false, "\u00c3\u00bc\u00fc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IsValidUtf8(c.bytes), c.utf8);
    EXPECT_EQ(ShownText(c.bytes), c.shown);
    EXPECT_TRUE(IsValidUtf8(ShownText(c.bytes)));
  }
}

TEST(TextEncodingTest, TypedTextAsLatinOneBytes) {
  const std::string kReplacement = "\ufffd";
  const struct {
    const char* what;
    std::string typed;
    std::string stored;
    std::vector<std::string> refused;
  } cases[] = {
      {"empty", "", "", {}},
      {"ASCII", "Deck 1, m2", "Deck 1, m2", {}},
      {"Latin-1 letters and signs",
       "Br\u00fccke m\u00b2 \u00b0"
       "C \u00b5 \u00df",
       "Br\xfc"
       "cke m\xb2 \xb0"
       "C \xb5 \xdf",
       {}},
      {"the lowest and highest Latin-1 characters", "\u0080\u00ff", "\x80\xff", {}},
      {"2 bytes beyond Latin-1", "100 k\u03a9", "100 k", {"\u03a9"}},
      {"3 bytes", "\u6771 and \u20ac", " and ", {"\u6771", "\u20ac"}},
      {"4 bytes", "Bridge \U0001f309", "Bridge ", {"\U0001f309"}},
      {"each refused character named once, in order", "\u03a9a\u20ac\u03a9b\u20ac", "ab", {"\u03a9", "\u20ac"}},
      {"overlong '/'",
       "a\xc0\xaf"
       "b",
       "ab",
       {kReplacement}},
      {"overlong, 3 bytes", "\xe0\x80\xaf", "", {kReplacement}},
      {"surrogate", "Pier \xed\xa0\x80", "Pier ", {kReplacement}},
      {"above U+10FFFF", "\xf4\x90\x80\x80", "", {kReplacement}},
      {"cut short", "ab\xe2\x82", "ab", {kReplacement}},
      {"a continuation byte alone, then a refused character", "x\x80y\u6771", "xy", {kReplacement, "\u6771"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> refused;
    EXPECT_EQ(Latin1FromUtf8(c.typed, &refused), c.stored);
    EXPECT_EQ(refused, c.refused);
    // What was kept reads back as the characters typed, refused ones left out.
    if (c.refused.empty()) {
      EXPECT_EQ(Utf8FromLatin1(c.stored), c.typed);
    }
  }
}

// Latin-1 bytes read back as the characters they were typed as, even where
// the same bytes are also valid UTF-8 (and so ShownText reads them as such).
TEST(TextEncodingTest, LatinOneBytesAsTheirCharacters) {
  const struct {
    const char* what;
    std::string latin1;
    std::string utf8;
  } cases[] = {
      {"empty", "", ""},
      {"ASCII", "Deck 1", "Deck 1"},
      {"Latin-1",
       "Br\xfc"
       "cke m\xb2",
       "Br\u00fccke m\u00b2"},
      {"bytes that also read as UTF-8 '\u00fc'", "\xc3\xbc", "\u00c3\u00bc"},
      {"bytes that also read as UTF-8 '\u20ac'", "\xe2\x82\xac", "\u00e2\u0082\u00ac"},
      {"the lowest and highest bytes", std::string("\0\xff", 2), std::string("\0\u00ff", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Utf8FromLatin1(c.latin1), c.utf8);
    std::vector<std::string> refused;
    EXPECT_EQ(Latin1FromUtf8(c.utf8, &refused), c.latin1);
    EXPECT_TRUE(refused.empty());
  }
}

// Characters one at a time, as the PDF writer takes them: a byte that starts
// no valid sequence is passed alone as U+FFFD, so an overlong form, a
// surrogate, a value beyond U+10FFFF or a cut sequence never yields a
// character it does not hold.
TEST(TextEncodingTest, NextCharacterStepsOverEveryByte) {
  constexpr char32_t kBad = U'\uFFFD';
  const struct {
    const char* what;
    std::string utf8;
    std::vector<char32_t> characters;
  } cases[] = {
      {"one of each length", "A\xc3\xbc\xe2\x82\xac\xf0\x9f\x8c\x89", {U'A', 0xFC, 0x20AC, 0x1F309}},
      {"overlong",
       "\xc0\xaf"
       "\xe0\x80\xaf",
       {kBad, kBad, kBad, kBad, kBad}},
      {"surrogate", "\xed\xa0\x80", {kBad, kBad, kBad}},
      {"above U+10FFFF", "\xf4\x90\x80\x80", {kBad, kBad, kBad, kBad}},
      {"cut short at the end", "a\xe2\x82", {U'a', kBad, kBad}},
      {"cut short by an ASCII byte",
       "\xf0\x9f"
       "b",
       {kBad, kBad, U'b'}},
      {"Latin-1",
       "Br\xfc"
       "cke",
       {U'B', U'r', kBad, U'c', U'k', U'e'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<char32_t> characters;
    for (std::size_t i = 0; i < c.utf8.size();) characters.push_back(NextCharacter(c.utf8, &i));
    EXPECT_EQ(characters, c.characters);
  }
}

// How a message names refused characters.
TEST(TextEncodingTest, QuotedCharactersAsAMessageNamesThem) {
  const struct {
    std::vector<std::string> characters;
    std::string text;
  } cases[] = {
      {{}, ""},
      {{"\u6771"}, "'\u6771'"},
      {{"\u6771", "\u4eac"}, "'\u6771' and '\u4eac'"},
      {{"a", "b", "c"}, "'a', 'b' and 'c'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(QuotedCharacters(c.characters), c.text);
  }
}

TEST(TextEncodingTest, XmlTextHoldsOnlyXmlCharacters) {
  const struct {
    const char* what;
    std::string bytes;
    std::string xml;
  } cases[] = {
      {"markup", "A & B <C> \"D\" 'E'", "A &amp; B &lt;C&gt; &quot;D&quot; 'E'"},
      {"bytes that are not UTF-8, each U+FFFD",
       "Br\xfc"
       "cke & m\xb2",
       "Br\ufffdcke &amp; m\ufffd"},
      {"UTF-8",
       "Br\xc3\xbc"
       "cke",
       "Br\u00fccke"},
      {"a surrogate in UTF-8 form, no UTF-8", "\xed\xa0\x80", "\ufffd\ufffd\ufffd"},
      {"control characters and line ends",
       "a\x01"
       "b\tc\nd\re\x1f",
       "a b c d e "},
      {"DEL and the C1 range stay", "\x7f\xc2\x85", "\x7f\u0085"},
      {"U+FFFE and U+FFFF",
       "a\xef\xbf\xbe"
       "b\xef\xbf\xbf",
       "a b "},
      {"the edges XML allows", "\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbd\xf4\x8f\xbf\xbf", "\ud7ff\ue000\ufffd\U0010ffff"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(XmlText(c.bytes), c.xml);
  }
}

// Every character from U+0000 to U+10FFFF outside the surrogates is valid
// UTF-8 in its shortest form; and of all 2-, 3- and 4-byte sequences, exactly
// as many are valid as Unicode has characters of that length.
TEST(TextEncodingTest, ValidUtf8IsExactlyTheShortestFormOfEveryCharacter) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string s = Utf8Of(c);
    if (!IsValidUtf8(s) || ShownText(s) != s) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned long>(c);
      break;
    }
  }
  const struct {
    int length;
    long expected;  // characters of that length
  } lengths[] = {{2, 0x800 - 0x80}, {3, 0x10000 - 0x800 - 0x800}, {4, 0x110000 - 0x10000}};
  for (const auto& l : lengths) {
    SCOPED_TRACE(l.length);
    long valid = 0;
    // Every lead byte that starts a sequence of this length or a longer one,
    // followed by continuation bytes or by the bytes just outside their range.
    std::string s(static_cast<std::size_t>(l.length), '\0');
    const int kTrail[] = {0x7F, 0xC0};
    const int first_lead = l.length == 2 ? 0xC0 : l.length == 3 ? 0xE0 : 0xF0;
    for (int lead = first_lead; lead <= 0xFF; ++lead) {
      s[0] = static_cast<char>(lead);
      const long combinations = 1L << (6 * (l.length - 1));
      for (long k = 0; k < combinations; ++k) {
        for (int i = 1; i < l.length; ++i) {
          s[static_cast<std::size_t>(i)] = static_cast<char>(0x80 | ((k >> (6 * (i - 1))) & 0x3F));
        }
        valid += IsValidUtf8(s) ? 1 : 0;
      }
      for (const int trail : kTrail) {
        for (int i = 1; i < l.length; ++i) {
          std::string bad = s;
          bad[static_cast<std::size_t>(i)] = static_cast<char>(trail);
          EXPECT_FALSE(IsValidUtf8(bad)) << std::hex << lead << " with " << trail << " at " << i;
        }
      }
    }
    EXPECT_EQ(valid, l.expected);
  }
}

// A text that is not valid UTF-8 is shown as Latin-1 and stored again as the
// same bytes, so LOAD followed by CREATE writes what it read: every text of
// one or two bytes.
TEST(TextEncodingTest, ShownLatinOneIsStoredAsTheSameBytes) {
  for (int a = 0; a < 256; ++a) {
    for (int b = -1; b < 256; ++b) {
      std::string bytes(1, static_cast<char>(a));
      if (b >= 0) bytes += static_cast<char>(b);
      if (IsValidUtf8(bytes) && (a >= 0x80 || b >= 0x80)) continue;  // UTF-8 beyond ASCII is shown as such
      std::vector<std::string> refused;
      if (Latin1FromUtf8(ShownText(bytes), &refused) != bytes || !refused.empty()) {
        ADD_FAILURE() << std::hex << a << ' ' << b;
        return;
      }
    }
  }
}

}  // namespace
}  // namespace kelvara
