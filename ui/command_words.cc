// SPDX-License-Identifier: MIT
#include "ui/command_words.h"

namespace kelvara {

// Walks the text once, building the current word; in_word records that a word has begun even while
// it is empty, so "a ''" gives the words "a" and an empty one. "code --wait" gives "code" and
// "--wait".
bool SplitCommandWords(std::string_view text, std::vector<std::string>* words, std::string* error) {
  // Earlier contents go; on a false return the words completed before the error stay.
  words->clear();
  std::string word;
  bool in_word = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      // Runs of blanks add no empty words, since only a begun word is pushed.
      if (in_word) words->push_back(word);
      word.clear();
      in_word = false;
    } else if (c == '\\') {
      if (++i == text.size()) {
        *error = "the text editor setting ends in a backslash";
        return false;
      }
      // A backslash-newline joins lines: it is no character, and starts no
      // word of its own.
      if (text[i] == '\n') continue;
      in_word = true;
      word.push_back(text[i]);
    } else if (c == '\'') {
      in_word = true;
      const std::size_t end = text.find('\'', i + 1);
      if (end == std::string_view::npos) {
        *error = "the text editor setting has a single quote that is not closed";
        return false;
      }
      word.append(text.substr(i + 1, end - i - 1));
      // Pointing i at the closing quote lets the loop's ++i step past it.
      i = end;
    } else if (c == '"') {
      in_word = true;
      for (++i;; ++i) {
        if (i == text.size()) {
          *error = "the text editor setting has a double quote that is not closed";
          return false;
        }
        if (text[i] == '"') break;
        // Inside double quotes a backslash escapes only these.
        if (text[i] == '\\' && i + 1 < text.size() &&
            std::string_view("$`\"\\\n").find(text[i + 1]) != std::string_view::npos) {
          // An escaped line end inside double quotes adds nothing; another escaped character is
          // kept without its backslash.
          if (text[++i] != '\n') word.push_back(text[i]);
        } else {
          word.push_back(text[i]);
        }
      }
    } else {
      in_word = true;
      word.push_back(c);
    }
  }
  // The last word has no blank after it to push it.
  if (in_word) words->push_back(word);
  return true;
}

}  // namespace kelvara
