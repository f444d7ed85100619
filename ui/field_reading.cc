// SPDX-License-Identifier: MIT
// OnFieldEdited: every user edit of a field reaches the Parameter set at once;
// the material list shows a row, APPLY stores one.
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "io/free_form.h"
#include "io/text_encoding.h"
#include "ui/field_reading.h"
#include "number_text/number_text.h"

namespace kelvara {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Rounds once to single precision; a magnitude beyond the largest single
// precision value (by at least half its last step) becomes an infinity.
float ToSingle(double value) {
  const double overflow = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
  if (std::isfinite(value) && std::fabs(value) >= overflow) {
    return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  }
  return static_cast<float>(value);
}

// The Parameter set field an edit stores into, and the edit's buffer length.
struct EditField {
  int id;
  std::size_t buffer;
  std::variant<Title*, UnitName*, std::int32_t*, float*> field;
};

// The edit's text as the files store it, in Latin-1. Characters Latin-1
// cannot hold are refused: they leave the edit, and a message names them.
// The edit then holds exactly the characters kept, never a reading of
// their bytes as UTF-8 (typed "Ã¼" stays two characters and does not
// turn into "ü"), and the caret stays after the character it followed, so
// typing goes on where it was.
std::string StoredTextOfEdit(toolkit::Dialog& dialog, int id, const std::string& what) {
  const std::string typed = dialog.GetText(id);
  std::vector<std::string> refused;
  const std::string stored = Latin1FromUtf8(typed, &refused);
  if (refused.empty()) return stored;
  const std::string names = QuotedCharacters(refused);
  const int caret_at = std::max(dialog.GetInteger(id, toolkit::Index::kCaret), 0);
  const std::size_t caret = std::min(static_cast<std::size_t>(caret_at), typed.size());
  std::vector<std::string> ignored;
  const std::string kept_before_caret =
      Utf8FromLatin1(Latin1FromUtf8(std::string_view(typed).substr(0, caret), &ignored));
  dialog.SetText(id, Utf8FromLatin1(stored));
  dialog.SetInteger(id, static_cast<int>(kept_before_caret.size()), toolkit::Index::kCaret);
  dialog.runtime().ShowMessage(
      {"Message",
       what + " cannot hold " + names +
           ": Geom files and VESTRA geometry files hold Latin-1 characters only (letters such as "
           "\u00e4, \u00e9 or \u00df, and signs such as \u00b2, \u00b0 or \u00b5). " +
           (refused.size() == 1 ? "It was" : "They were") + " left out.",
       toolkit::MessageIcon::kError});
  return stored;
}

}  // namespace

std::int32_t TextToInteger(std::string_view buffer) {
  std::size_t i = 0;
  while (i < buffer.size() && IsBlank(buffer[i])) ++i;
  bool negative = false;
  if (i < buffer.size() && (buffer[i] == '+' || buffer[i] == '-')) negative = buffer[i++] == '-';
  std::int64_t value = 0;
  for (; i < buffer.size() && IsDigit(buffer[i]); ++i) {
    value = value * 10 + (buffer[i] - '0');
    if (value > std::numeric_limits<std::int32_t>::max()) {
      value = std::numeric_limits<std::int32_t>::max();  // only when a caller passes a long buffer
    }
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

float TextToReal(std::string_view buffer) {
  std::size_t i = 0;
  while (i < buffer.size() && IsBlank(buffer[i])) ++i;
  std::string number;
  bool negative = false;
  if (RealPrefix(buffer.substr(i), &number, &negative) == 0) return 0.0f;
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    const std::size_t e = number.find('e');
    const bool negative_exponent = e != std::string::npos && e + 1 < number.size() && number[e + 1] == '-';
    value = negative_exponent ? 0.0 : std::numeric_limits<double>::infinity();
  }
  return ToSingle(negative ? -value : value);
}

void OnFieldEdited(ProgramRecords& r, toolkit::Dialog& dialog, int id, int reason) {
  (void)reason;
  ParameterSet& ps = r.ps;
  DialogState& state = r.dialog;
  const EditField fields[] = {
      {kTitleEdit, 80, &ps.title},
      {kNmEdit, 7, &ps.NM},
      {kLmEdit, 24, &ps.LM},
      {kUnitLengthEdit, 20, &ps.unit_length},
      {kUnitAreaEdit, 20, &ps.unit_area},
      {kUnitForceEdit, 20, &ps.unit_force},
      {kFsEdit, 24, &ps.FS},
      {kFiEdit, 24, &ps.FI},
      {kHEdit, 24, &ps.H},
      {kAreaUpperEdit, 24, &ps.area_upper},
      {kAreaBottomEdit, 24, &ps.area_bottom},
      {kAreaHangerEdit, 24, &ps.area_hanger},
      {kTypeUpperEdit, 7, &ps.material_type_upper},
      {kTypeBottomEdit, 7, &ps.material_type_bottom},
      {kTypeHangerEdit, 7, &ps.material_type_hanger},
      {kH0Edit, 24, &ps.H0},
  };
  for (const EditField& f : fields) {
    if (f.id != id) continue;
    if (std::holds_alternative<Title*>(f.field) || std::holds_alternative<UnitName*>(f.field)) {
      const std::string stored = StoredTextOfEdit(dialog, id, f.id == kTitleEdit ? "The title" : "A unit name");
      if (auto* title = std::get_if<Title*>(&f.field)) (*title)->Assign(stored);
      if (auto* unit = std::get_if<UnitName*>(&f.field)) (*unit)->Assign(stored);
      return;
    }
    const std::string text = dialog.GetText(id, f.buffer);
    if (auto* integer = std::get_if<std::int32_t*>(&f.field)) **integer = TextToInteger(text);
    if (auto* real = std::get_if<float*>(&f.field)) **real = TextToReal(text);
    return;
  }

  constexpr int kMaterialEdits[] = {kMassDensityEdit, kElasticityEdit, kTensionEdit, kCompressionEdit};
  constexpr MaterialColumn kColumns[] = {kMassDensity, kElasticityModulus, kSigmaTension, kSigmaCompression};
  for (std::size_t n = 0; n < 4; ++n) {
    if (kMaterialEdits[n] == id) {
      state.material_texts[n].Assign(dialog.GetText(id, 20));
      return;
    }
  }

  if (id == kMaterialList) {
    const int k = dialog.GetInteger(kMaterialList, toolkit::Index::kSelection);
    state.selected_row = k;
    if (k < 1 || k > kMaxMaterials) return;  // the user cleared the selection
    for (std::size_t n = 0; n < 4; ++n) {
      dialog.SetText(kMaterialEdits[n], ValueText(ps.Material(k)[kColumns[n]]));
    }
    return;
  }

  if (id == kApplyButton) {
    const int k = dialog.GetInteger(kMaterialList, toolkit::Index::kSelection);
    state.selected_row = k;
    if (k < 1 || k > kListedMaterials) {
      dialog.runtime().ShowMessage({"Message",
                                    "Select a material type in the list first; APPLY stores the four values "
                                    "into the selected material type.",
                                    toolkit::MessageIcon::kError});
      return;
    }
    for (std::size_t n = 0; n < 4; ++n) {
      state.material_texts[n].Assign(dialog.GetText(kMaterialEdits[n], 20));
      ps.Material(k)[kColumns[n]] = TextToReal(state.material_texts[n].View());
    }
    if (k > ps.material_rows) ps.material_rows = k;
    state.rows_applied |= 1u << (k - 1);
    std::string mark = std::to_string(k) + " +";
    mark.resize(7, ' ');
    dialog.SetText(kMaterialList, mark, k);
  }
}

}  // namespace kelvara
