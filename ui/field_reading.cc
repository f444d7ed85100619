// SPDX-License-Identifier: MIT
// OnFieldEdited: every user edit of a field reaches the Parameter set at once;
// the material list shows a row, APPLY stores one.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "io/free_form.h"
#include "io/text_encoding.h"
#include "model/parameter_names.h"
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

// A number field: its edit, the edit's buffer length (what TextToInteger
// and TextToReal read while the text does not read whole) and the name of
// its value. In tab order.
struct NumberEdit {
  int id;
  std::size_t buffer;
  std::string_view symbol;
};
constexpr NumberEdit kNumberEdits[] = {
    {kNmEdit, 7, "NM"},        {kLmEdit, 24, "LM"},        {kFsEdit, 24, "FS"},         {kFiEdit, 24, "FI"},
    {kHEdit, 24, "H"},         {kAreaUpperEdit, 24, "AU"}, {kAreaBottomEdit, 24, "AB"}, {kAreaHangerEdit, 24, "AH"},
    {kTypeUpperEdit, 7, "MU"}, {kTypeBottomEdit, 7, "MB"}, {kTypeHangerEdit, 7, "MH"},  {kH0Edit, 24, "H0"},
};

constexpr int kMaterialEdits[] = {kMassDensityEdit, kElasticityEdit, kTensionEdit, kCompressionEdit};
constexpr MaterialColumn kColumns[] = {kMassDensity, kElasticityModulus, kSigmaTension, kSigmaCompression};

bool IsBlankText(std::string_view text) {
  for (const char c : text) {
    if (!IsBlank(c)) return false;
  }
  return true;
}

// A field's text read whole; an empty field reads as 0.
Status ReadNumberField(ParameterSet& ps, const ParameterName& name, std::string_view text) {
  return IsBlankText(text) ? ReadParameterNumber(ps, name, "0", "") : ReadParameterNumber(ps, name, text, "");
}

// The name of material value n of row k, as the Geom file reader names it.
std::string MaterialValueName(int k, std::size_t n) {
  return "the " + std::string(kMaterialColumnNames[static_cast<std::size_t>(kColumns[n])].name) + " of material row " +
         std::to_string(k);
}

// The four material edits read whole into values (an empty edit reads as
// 0); the message of each that does not read.
std::vector<std::string> ReadMaterialEdits(toolkit::Dialog& dialog, int k, std::array<float, 4>* values) {
  std::vector<std::string> refusals;
  for (std::size_t n = 0; n < 4; ++n) {
    const std::string text = dialog.GetText(kMaterialEdits[n]);
    (*values)[n] = 0;
    if (IsBlankText(text)) continue;
    const Status s = ReadTypedReal(text, MaterialValueName(k, n), "", &(*values)[n]);
    if (!s.ok()) refusals.push_back(s.ToString());
  }
  return refusals;
}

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
  if (id == kTitleEdit) {
    ps.title.Assign(StoredTextOfEdit(dialog, id, "The title"));
    return;
  }
  const struct {
    int id;
    UnitName* unit;
  } unit_edits[] = {
      {kUnitLengthEdit, &ps.unit_length}, {kUnitAreaEdit, &ps.unit_area}, {kUnitForceEdit, &ps.unit_force}};
  for (const auto& u : unit_edits) {
    if (u.id == id) {
      u.unit->Assign(StoredTextOfEdit(dialog, id, "A unit name"));
      return;
    }
  }
  for (const NumberEdit& f : kNumberEdits) {
    if (f.id != id) continue;
    const ParameterName& name = *FindParameterName(f.symbol);
    if (ReadParameterNumber(ps, name, dialog.GetText(id), "").ok()) return;
    const std::string buffer = dialog.GetText(id, f.buffer);
    if (std::int32_t* integer = IntegerOfParameter(ps, name)) *integer = TextToInteger(buffer);
    if (float* real = RealOfParameter(ps, name)) *real = TextToReal(buffer);
    return;
  }

  for (std::size_t n = 0; n < 4; ++n) {
    if (kMaterialEdits[n] == id) {
      state.material_texts[n].Assign(dialog.GetText(id, 20));
      state.material_typed = true;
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
    state.shown_row = k;
    state.material_typed = false;
    return;
  }

  if (id == kApplyButton) ApplyMaterialValues(r, dialog);
}

std::vector<std::string> UnreadableNumberFields(toolkit::Dialog& dialog) {
  std::vector<std::string> refusals;
  for (const NumberEdit& f : kNumberEdits) {
    ParameterSet scratch;
    const Status s = ReadNumberField(scratch, *FindParameterName(f.symbol), dialog.GetText(f.id));
    if (!s.ok()) refusals.push_back(s.ToString());
  }
  return refusals;
}

bool MaterialValuesUnapplied(const ProgramRecords& r, toolkit::Dialog& dialog) {
  if (!r.dialog.material_typed) return false;
  const int k = r.dialog.shown_row;
  std::array<float, 4> values{};
  if (!ReadMaterialEdits(dialog, std::max(k, 1), &values).empty()) return true;
  for (std::size_t n = 0; n < 4; ++n) {
    const float shown = k >= 1 && k <= kMaxMaterials ? r.ps.Material(k)[kColumns[n]] : 0.0f;
    if (values[n] != shown) return true;
  }
  return false;
}

bool ApplyMaterialValues(ProgramRecords& r, toolkit::Dialog& dialog) {
  ParameterSet& ps = r.ps;
  DialogState& state = r.dialog;
  const int k = dialog.GetInteger(kMaterialList, toolkit::Index::kSelection);
  state.selected_row = k;
  if (k < 1 || k > kListedMaterials) {
    dialog.runtime().ShowMessage({"Message",
                                  "Select a material type in the list first; APPLY stores the four values "
                                  "into the selected material type.",
                                  toolkit::MessageIcon::kError});
    return false;
  }
  std::array<float, 4> values{};
  const std::vector<std::string> refusals = ReadMaterialEdits(dialog, k, &values);
  for (const std::string& message : refusals) {
    dialog.runtime().ShowMessage({"Message", message, toolkit::MessageIcon::kError});
  }
  if (!refusals.empty()) return false;
  for (std::size_t n = 0; n < 4; ++n) {
    state.material_texts[n].Assign(dialog.GetText(kMaterialEdits[n], 20));
    ps.Material(k)[kColumns[n]] = values[n];
  }
  if (k > ps.material_rows) ps.material_rows = k;
  state.rows_applied |= 1u << (k - 1);
  state.shown_row = k;
  state.material_typed = false;
  std::string mark = std::to_string(k) + " +";
  mark.resize(7, ' ');
  dialog.SetText(kMaterialList, mark, k);
  return true;
}

}  // namespace kelvara
