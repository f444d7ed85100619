// SPDX-License-Identifier: MIT
// Splitting the text editor setting (KELVARA_EDITOR) into a program and its
// arguments, the way a shell splits a command into words, without running
// a shell.
#ifndef KELVARA_UI_COMMAND_WORDS_H_
#define KELVARA_UI_COMMAND_WORDS_H_

#include <string>
#include <string_view>
#include <vector>

namespace kelvara {

// Splits a command as a POSIX shell splits words: blanks separate words,
// single quotes keep everything, double quotes keep everything but a
// backslash before $ ` " \ or a line end, and a backslash elsewhere keeps
// the next character. Nothing else of the shell's (no variables, no globs).
// Returns false, with the reason in *error, for an unclosed quote or a
// closing backslash.
bool SplitCommandWords(std::string_view text, std::vector<std::string>* words, std::string* error);

}  // namespace kelvara

#endif  // KELVARA_UI_COMMAND_WORDS_H_
