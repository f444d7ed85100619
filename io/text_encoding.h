// SPDX-License-Identifier: MIT
// How the bytes of a file's text become the characters shown, and typed
// characters become the bytes a file holds. Standard library only.
//
// Titles and unit names are stored in Latin-1, one byte a character, in both
// the Geom file and the Analysis geometry file, so that the files' fixed
// widths (80 for a title, 20 for a unit name) count characters and a program
// that reads single-byte text shows them as typed. Everything else Kelvara
// holds as text is UTF-8: messages, paths on Windows, a model read from an
// Analysis geometry file, the scenes, and what the dialog toolkits and the
// preview's windows give and take. This module is where the two meet, once,
// at the edge where a file's text comes in: the Analysis geometry file's
// reader keeps its title and unit names as ShownText; the dialog and the
// report show a Geom file's texts by ShownText (the Parameter set keeps
// them as the file's bytes, to write them back); a message quotes a file's
// text as MessageExcerpt. Inside, text stays UTF-8: the toolkits' adapters (a
// QString, a Windows wide string) and the XML, PDF and DXF writers change
// UTF-8 into their own forms and decide nothing else.
//
// The rule for a file's bytes: a text that is wholly valid UTF-8 (a file
// edited by hand in a UTF-8 editor) is shown as UTF-8; any other text is read
// byte by byte as Latin-1. Valid UTF-8 is that of RFC 3629: each character in
// its shortest form, no UTF-16 surrogate (U+D800 to U+DFFF), nothing above
// U+10FFFF and no sequence cut short. ASCII reads the same either way.
//
// Guarantees: every text returned is valid UTF-8, except the bytes of
// Latin1FromUtf8, which are Latin-1. Nothing here fails; a text of any bytes
// has a defined result.
#ifndef KELVARA_IO_TEXT_ENCODING_H_
#define KELVARA_IO_TEXT_ENCODING_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara {

// True when `bytes` is valid UTF-8 from its first byte to its last (an empty
// text is).
bool IsValidUtf8(std::string_view bytes);

// The characters that a file's bytes stand for, as UTF-8: the bytes
// themselves when they are valid UTF-8, otherwise each byte read as Latin-1.
std::string ShownText(std::string_view file_bytes);

// At most this many bytes of a file's text are quoted in a message.
inline constexpr std::size_t kMessageExcerptBytes = 40;

// A file's text (a line, a value) as a message quotes it: the characters
// ShownText reads, and where their UTF-8 is longer than
// kMessageExcerptBytes, cut after at most that many bytes at a whole
// character, with "..." after the cut. Messages are UTF-8 throughout, so a
// message that names a UTF-8 path and quotes a line shows both right.
std::string MessageExcerpt(std::string_view file_bytes);

// Latin-1 bytes as UTF-8, each byte the character of its value, even where
// the bytes would also read as UTF-8: the characters Latin1FromUtf8 kept,
// given back exactly. ShownText's reading of text that is not UTF-8.
std::string Utf8FromLatin1(std::string_view latin1);

// A text typed in the dialog or given on the command line (UTF-8) as the
// bytes a file stores, in Latin-1. A character that Latin-1 cannot hold
// (U+0100 and above) is left out and listed in *refused, as its UTF-8 text,
// once however often it occurs, in the order of first appearance. Bytes that
// are not valid UTF-8 are left out too and listed as U+FFFD, the replacement
// character.
std::string Latin1FromUtf8(std::string_view typed, std::vector<std::string>* refused);

// "'東'", "'東' and '京'", "'a', 'b' and 'c'": refused characters as a
// message names them.
std::string QuotedCharacters(const std::vector<std::string>& characters);

// The character of the UTF-8 text at *i, moving *i past it. A byte that
// starts no valid sequence (see above) is passed alone and read as U+FFFD.
// Expects *i < utf8.size().
char32_t NextCharacter(std::string_view utf8, std::size_t* i);

// UTF-8 text made fit for XML 1.0 character data and attribute values: its
// characters with & < > " escaped, every character XML 1.0 cannot hold (the
// control characters below U+0020, tab and line ends included, and U+FFFE,
// U+FFFF) written as a blank, and a byte that starts no valid sequence as
// U+FFFD, as NextCharacter reads it.
std::string XmlText(std::string_view utf8);

}  // namespace kelvara

#endif  // KELVARA_IO_TEXT_ENCODING_H_
