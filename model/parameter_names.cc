// SPDX-License-Identifier: MIT
#include "model/parameter_names.h"

#include <array>
#include <cctype>
#include <vector>

#include "io/free_form.h"
#include "io/text_encoding.h"
#include "model/checks.h"
#include "number_text/number_text.h"

namespace kelvara {
namespace {

// Each symbol must stay upper case, because FindParameterName upper-cases only the typed text
// before comparing. The kind picks the route in SetParameter and ParameterValueText, and the unit
// picks the unit name in ParameterUnit.
constexpr std::array<ParameterName, 13> kNames = {{
    {"NM", "NM (number of modules)", "number of modules", ValueKind::kInteger, ValueUnit::kNone},
    {"LM", "LM (module length)", "module length", ValueKind::kReal, ValueUnit::kLength},
    {"FS", "FS (sag of the upper cable)", "sag of the upper cable", ValueKind::kReal, ValueUnit::kLength},
    {"FI", "FI (rise of the bottom cable)", "rise of the bottom cable", ValueKind::kReal, ValueUnit::kLength},
    {"H", "H (truss height)", "truss height", ValueKind::kReal, ValueUnit::kLength},
    {"H0", "H0 (pretensioning force)", "pretensioning force", ValueKind::kReal, ValueUnit::kForce},
    {"AU", "the area of the upper cable", "area of the upper cable", ValueKind::kReal, ValueUnit::kArea},
    {"AB", "the area of the bottom cable", "area of the bottom cable", ValueKind::kReal, ValueUnit::kArea},
    {"AH", "the area of the hangers", "area of the hangers", ValueKind::kReal, ValueUnit::kArea},
    {"MU", "the material type of the upper cable", "material type of the upper cable", ValueKind::kInteger,
     ValueUnit::kNone},
    {"MB", "the material type of the bottom cable", "material type of the bottom cable", ValueKind::kInteger,
     ValueUnit::kNone},
    {"MH", "the material type of the hangers", "material type of the hangers", ValueKind::kInteger, ValueUnit::kNone},
    {"TITLE", "the title", "title", ValueKind::kText, ValueUnit::kNone},
}};

// The field of a real or an integer, of a Parameter set or a const one.
template <typename Set>
auto RealOf(Set& ps, std::string_view symbol) -> decltype(&ps.LM) {
  // The match is exact and case-sensitive, so callers pass the symbol from kNames, not the text as
  // typed. Integer names and TITLE give nullptr, and that null is what sends ReadParameterNumber
  // on to IntegerOf.
  if (symbol == "LM") return &ps.LM;
  if (symbol == "FS") return &ps.FS;
  if (symbol == "FI") return &ps.FI;
  if (symbol == "H") return &ps.H;
  if (symbol == "H0") return &ps.H0;
  if (symbol == "AU") return &ps.area_upper;
  if (symbol == "AB") return &ps.area_bottom;
  if (symbol == "AH") return &ps.area_hanger;
  return nullptr;
}

// This is the integer counterpart of RealOf. Because it is a template on the set's constness,
// ParameterValueText can read through it from a const set.
template <typename Set>
auto IntegerOf(Set& ps, std::string_view symbol) -> decltype(&ps.NM) {
  if (symbol == "NM") return &ps.NM;
  if (symbol == "MU") return &ps.material_type_upper;
  if (symbol == "MB") return &ps.material_type_bottom;
  if (symbol == "MH") return &ps.material_type_hanger;
  return nullptr;
}

// The family a material type belongs to, as the Geom file reader names it.
std::string_view FamilyOf(std::string_view symbol) {
  // Any symbol other than MU or MB gives "hangers". SetParameter calls it only for MU, MB and MH,
  // since NM is excluded there.
  return symbol == "MU" ? "upper cable" : symbol == "MB" ? "bottom cable" : "hangers";
}

// Only blanks and tabs are removed, so a line end or other control character around a number stays
// and the read refuses it.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// This byte check runs on the UTF-8 text, so bytes of 0x80 and above pass here and are judged by
// the Latin-1 conversion below.
Status SetTitle(ParameterSet& ps, std::string_view text, const std::string& source) {
  for (const char c : text) {
    // A line end would end the Geom file's first line and shift every value
    // after it.
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
      return Status::Error(source, 0, "the title cannot hold a line break or another control character");
    }
  }
  std::vector<std::string> refused;
  // Every character Latin-1 cannot hold is gathered into refused, so one message names them all.
  const std::string stored = Latin1FromUtf8(text, &refused);
  if (!refused.empty()) {
    return Status::Error(source, 0,
                         "the title cannot hold " + QuotedCharacters(refused) +
                             ": Geom files and VESTRA geometry files hold Latin-1 characters only");
  }
  // The length is counted in Latin-1 bytes, so "é" counts once here, although it takes two bytes
  // in UTF-8.
  if (stored.size() > Title::kCapacity) {
    return Status::Error(source, 0,
                         "the title is " + std::to_string(stored.size()) + " characters long; it may have at most " +
                             std::to_string(Title::kCapacity));
  }
  // ps changes only here, after every check has passed, so a refused title leaves the old one in
  // place.
  ps.title.Assign(stored);
  return Status::Ok();
}

}  // namespace

std::span<const ParameterName> ParameterNames() { return kNames; }

const ParameterName* FindParameterName(std::string_view symbol) {
  for (const ParameterName& name : kNames) {
    // Comparing sizes first keeps "H" from matching the start of "H0". Each typed character is
    // upper-cased, so "h0" finds "H0".
    if (name.symbol.size() != symbol.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < symbol.size() && same; ++i) {
      same = std::toupper(static_cast<unsigned char>(symbol[i])) == static_cast<unsigned char>(name.symbol[i]);
    }
    if (same) return &name;
  }
  return nullptr;
}

std::string ParameterNameList() {
  std::string list;
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    // For three names A, B and C this yields "A, B and C": no separator before the first, " and "
    // before the last, ", " elsewhere.
    list += (i == 0 ? "" : i + 1 == kNames.size() ? " and " : ", ");
    list += kNames[i].symbol;
  }
  return list;
}

float* RealOfParameter(ParameterSet& ps, const ParameterName& name) { return RealOf(ps, name.symbol); }

std::int32_t* IntegerOfParameter(ParameterSet& ps, const ParameterName& name) { return IntegerOf(ps, name.symbol); }

Status ReadTypedReal(std::string_view text, const std::string& what, const std::string& source, float* value) {
  // The text is trimmed before it becomes a token, so a refusal quotes the value without its
  // surrounding blanks.
  return TokenToReal(Token{std::string(Trim(text)), 0}, source, what, value);
}

Status ReadTypedInteger(std::string_view text, const std::string& what, const std::string& source,
                        std::int32_t* value) {
  return TokenToInteger(Token{std::string(Trim(text)), 0}, source, what, value);
}

Status ReadParameterNumber(ParameterSet& ps, const ParameterName& name, std::string_view text,
                           const std::string& source) {
  const std::string what(name.description);
  // Real fields are tried first, then integers. TITLE matches neither and ends in the error below.
  if (float* real = RealOf(ps, name.symbol)) return ReadTypedReal(text, what, source, real);
  if (std::int32_t* integer = IntegerOf(ps, name.symbol)) return ReadTypedInteger(text, what, source, integer);
  return Status::Error(source, 0, what + " is not a number");
}

Status SetParameter(ParameterSet& ps, const ParameterName& name, std::string_view text, const std::string& source) {
  if (name.kind == ValueKind::kText) return SetTitle(ps, text, source);
  // The value is read into a copy because ReadParameterNumber stores on success. A later range
  // refusal must leave ps untouched.
  ParameterSet read = ps;
  const Status s = ReadParameterNumber(read, name, text, source);
  if (!s.ok()) return s;
  // The Geom file reader takes material types from 0 (not set) to 5.
  if (name.kind == ValueKind::kInteger && name.symbol != "NM") {
    // Every integer symbol in kNames is found by IntegerOf, so the pointer is not null here.
    const std::int32_t value = *IntegerOf(read, name.symbol);
    if (value < 0 || value > kMaxMaterials)
      return Status::Error(source, 0, TypeOutsideTable(FamilyOf(name.symbol), value));
  }
  ps = read;
  return Status::Ok();
}

std::string ParameterValueText(const ParameterSet& ps, const ParameterName& name) {
  if (name.kind == ValueKind::kText) return std::string(ps.title.Trimmed());
  // ValueText gives the file's trimmed number text, so 4.5 shows as "4.5" and 4 as "4.".
  if (name.kind == ValueKind::kReal) return ValueText(*RealOf(ps, name.symbol));
  return std::to_string(*IntegerOf(ps, name.symbol));
}

// The unit names come from ps, so the same parameter shows whatever units the loaded file
// declares.
std::string_view ParameterUnit(const ParameterSet& ps, const ParameterName& name) {
  switch (name.unit) {
    case ValueUnit::kLength:
      return ps.unit_length.Trimmed();
    case ValueUnit::kArea:
      return ps.unit_area.Trimmed();
    case ValueUnit::kForce:
      return ps.unit_force.Trimmed();
    case ValueUnit::kNone:
      break;
  }
  // kNone, and any value outside the enum, give an empty view.
  return {};
}

}  // namespace kelvara
