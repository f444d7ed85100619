// SPDX-License-Identifier: MIT
#include "model/force_model.h"

namespace kelvara {

std::string ForceModelHelp() {
  constexpr std::size_t kWidth = 79;
  const std::string text = std::string("Force model: ") + kForceModelInShort;
  std::string out, line;
  std::size_t i = 0;
  // Words are split at single spaces and packed greedily: a word that would push the line past 79
  // characters starts a new line, and a word longer than 79 stands alone on its line.
  while (i < text.size()) {
    std::size_t end = text.find(' ', i);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(i, end - i);
    if (!line.empty() && line.size() + 1 + word.size() > kWidth) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    i = end + 1;
  }
  return out + line + "\n";
}

}  // namespace kelvara
