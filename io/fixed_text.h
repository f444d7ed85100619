// SPDX-License-Identifier: MIT
// FixedText<N>: a text of exactly N single-byte characters, blank-padded.
//
// Kelvara's records hold their texts at fixed capacities (titles 80, unit
// names 20, paths 260), the way the files and the dialog see them. "Empty"
// means all blanks; trailing blanks carry no meaning except where a file
// writes a field at its full width.
//
// Assign() cuts a longer text to the capacity, which is right for titles and
// unit names. TryAssign() refuses a longer text and leaves the old one, which
// is what paths need: a cut path names another file.
#ifndef KELVARA_IO_FIXED_TEXT_H_
#define KELVARA_IO_FIXED_TEXT_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kelvara {

template <std::size_t N>
class FixedText {
 public:
  static constexpr std::size_t kCapacity = N;

  FixedText() { chars_.fill(' '); }
  explicit FixedText(std::string_view text) { Assign(text); }

  // Holds the first N characters of text, blank-padded.
  void Assign(std::string_view text) {
    const std::size_t n = std::min(text.size(), N);
    std::copy_n(text.data(), n, chars_.data());
    std::fill(chars_.begin() + static_cast<std::ptrdiff_t>(n), chars_.end(), ' ');
  }

  // Holds text when it fits; returns false and changes nothing otherwise.
  [[nodiscard]] bool TryAssign(std::string_view text) {
    if (text.size() > N) return false;
    Assign(text);
    return true;
  }

  void Clear() { chars_.fill(' '); }

  // All N characters.
  std::string_view View() const { return {chars_.data(), N}; }

  // The text without its trailing blanks.
  std::string_view Trimmed() const {
    std::size_t n = N;
    while (n > 0 && chars_[n - 1] == ' ') --n;
    return {chars_.data(), n};
  }

  bool IsBlank() const { return Trimmed().empty(); }

  char& operator[](std::size_t i) { return chars_[i]; }
  char operator[](std::size_t i) const { return chars_[i]; }

  friend bool operator==(const FixedText&, const FixedText&) = default;

 private:
  std::array<char, N> chars_;
};

using Title = FixedText<80>;
using UnitName = FixedText<20>;
using PathText = FixedText<260>;

}  // namespace kelvara

#endif  // KELVARA_IO_FIXED_TEXT_H_
