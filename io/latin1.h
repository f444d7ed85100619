// SPDX-License-Identifier: MIT
// Latin-1, the character set of the files' texts.
//
// Titles and unit names are stored in both files in Latin-1, one byte a
// character, so that the fixed widths of the files (80 and 20) count
// characters and the analysis program, which reads single-byte text, shows
// them as typed. Text typed in the dialog or given on the command line comes
// as UTF-8 and is converted here, by one rule for every way in.
#ifndef KELVARA_IO_LATIN1_H_
#define KELVARA_IO_LATIN1_H_

#include <string>
#include <string_view>
#include <vector>

namespace kelvara {

// Converts UTF-8 text to Latin-1, leaving out every character Latin-1 cannot
// hold and listing each once, as its UTF-8 bytes, in *refused.
std::string Latin1FromUtf8(std::string_view utf8, std::vector<std::string>* refused);

// "'東'", "'東' and '京'", "'a', 'b' and 'c'": the refused characters as a
// message names them.
std::string QuotedCharacters(const std::vector<std::string>& characters);

}  // namespace kelvara

#endif  // KELVARA_IO_LATIN1_H_
