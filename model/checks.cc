// SPDX-License-Identifier: MIT
#include "model/checks.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "model/generate.h"
#include "number_text/number_text.h"

namespace kelvara {
namespace {

// Decides what a Parameter set may not become, as lists of refusals that each name a field.
// ModelRefusals covers what generation cannot build, and GeomWriteRefusals covers what would not
// read back from a Geom file. Both share the non-finite and material-type checks through Reals,
// Types, AddNonFinite and AddTypeRange. GeomCreateRefusals first runs the dialog CREATE's own
// checks, then adds the other two lists' refusals, leaving out any they already cover and any
// message already shown. Every comparison of FS + FI with H goes through SagSum in double
// precision with a relative tolerance.
struct NamedReal {
  Field field;
  const char* name;
  float value;
};

// family completes "the material type of the ...", while uses begins the sentence about a missing
// material row, so each message reads grammatically.
struct NamedType {
  Field field;
  const char* family;
  const char* uses;  // the family with its verb
  std::int32_t value;
};

// Each real is paired with its field and its words, so a non-finite value is refused in the same
// terms wherever it is found.
std::vector<NamedReal> Reals(const ParameterSet& ps) {
  return {{Field::kFS, "FS (sag of the upper cable)", ps.FS},
          {Field::kFI, "FI (rise of the bottom cable)", ps.FI},
          {Field::kH, "H (truss height)", ps.H},
          {Field::kLM, "LM (module length)", ps.LM},
          {Field::kAreaUpper, "the area of the upper cable", ps.area_upper},
          {Field::kAreaBottom, "the area of the bottom cable", ps.area_bottom},
          {Field::kAreaHanger, "the area of the hangers", ps.area_hanger},
          {Field::kH0, "H0 (pretensioning force)", ps.H0}};
}

std::vector<NamedType> Types(const ParameterSet& ps) {
  return {{Field::kTypeUpper, "upper cable", "the upper cable uses", ps.material_type_upper},
          {Field::kTypeBottom, "bottom cable", "the bottom cable uses", ps.material_type_bottom},
          {Field::kTypeHanger, "hangers", "the hangers use", ps.material_type_hanger}};
}

// Material rows are checked only up to rows and never past kMaxMaterials, so a negative count
// checks none. A row gives at most one refusal, at its first non-finite value.
void AddNonFinite(const ParameterSet& ps, int rows, std::vector<Refusal>* out) {
  for (const NamedReal& r : Reals(ps)) {
    if (!std::isfinite(r.value)) {
      out->push_back({r.field, std::string(r.name) + " is not a finite number"});
    }
  }
  for (int k = 1; k <= rows && k <= kMaxMaterials; ++k) {
    for (float v : ps.Material(k)) {
      if (!std::isfinite(v)) {
        out->push_back(
            {Field::kMaterials, "material row " + std::to_string(k) + " holds a value that is not a finite number"});
        break;
      }
    }
  }
}

// A type of 0 gets the words "not set" rather than the out-of-table text. The result is false when
// any type is unusable, so callers skip checks that use the type as a row index or bit position.
bool AddTypeRange(const ParameterSet& ps, std::vector<Refusal>* out) {
  bool all_in_range = true;
  for (const NamedType& t : Types(ps)) {
    if (t.value == 0) {
      out->push_back({t.field, std::string("the material type of the ") + t.family + " is not set (0)"});
      all_in_range = false;
    } else if (t.value < 1 || t.value > kMaxMaterials) {
      out->push_back({t.field, TypeOutsideTable(t.family, t.value)});
      all_in_range = false;
    }
  }
  return all_in_range;
}

// FS + FI in double precision, never rounded back to single precision.
double SagSum(const ParameterSet& ps) { return double{ps.FS} + double{ps.FI}; }

}  // namespace

// The exact test comes first, so an infinite sum equal to an infinite H still counts. Example:
// with H stored as 6.5 and a sum of 6.5000001, the difference 1e-7 is within 6.5e-6, so they are
// equal. A NaN sum fails both tests.
bool SagsAddUpToHeight(const ParameterSet& ps) {
  const double sum = SagSum(ps);
  const double h = ps.H;
  if (sum == h) return true;
  return std::isfinite(h) && std::fabs(sum - h) <= kSagSumTolerance * std::fabs(h);
}

// A sum above H only by rounding is not "exceeding"; a NaN sum is never above, because > is false.
bool SagsExceedHeight(const ParameterSet& ps) { return SagSum(ps) > double{ps.H} && !SagsAddUpToHeight(ps); }

// The sum must be strictly below H as stored, and NM even and at least 2, so that a mid-span
// hanger exists to shrink to no length.
bool CablesMeetWithinRounding(const ParameterSet& ps) {
  return SagSum(ps) < double{ps.H} && ps.NM >= 2 && ps.NM % 2 == 0 && SagsAddUpToHeight(ps);
}

// A NaN sum makes < false, so the negation calls the layout meeting, as the header states.
bool CablesMeet(const ParameterSet& ps) { return !(SagSum(ps) < double{ps.H}) || CablesMeetWithinRounding(ps); }

// Example: 1 2 2 and 1 2 3 pass, but 1 1 3 fails because the hanger type jumps by 2 from the
// bottom cable's 1.
bool TypesExpressible(std::int32_t upper, std::int32_t bottom, std::int32_t hanger) {
  // Material ranges run over the elements in family order (upper cable,
  // bottom cable, hangers), so the types must start at 1, never decrease and
  // never skip a number.
  return upper == 1 && (bottom == 1 || bottom == 2) && (hanger == bottom || hanger == bottom + 1);
}

// Example: nmat 3 gives 0b111 = 7, nmat 0 or less gives 0, and any nmat above 5 gives 31.
unsigned RowsUpTo(std::int32_t nmat) {
  unsigned mask = 0;
  for (int k = 1; k <= nmat && k <= kMaxMaterials; ++k) mask |= 1u << (k - 1);
  return mask;
}

// Refusals come in a fixed order: NM, LM, FS, non-finite values, material types, then derived
// overflow.
std::vector<Refusal> ModelRefusals(const ParameterSet& ps) {
  std::vector<Refusal> out;
  const bool meet = CablesMeet(ps);
  const std::string nm = "NM (number of modules) is " + std::to_string(ps.NM);
  // The else-if chain gives at most one NM refusal: too few modules with hangers, a meeting layout
  // that is odd or below 4, or too many elements.
  if (!meet && ps.NM < 2) {
    out.push_back({Field::kNM, nm + "; a truss with hangers needs at least 2 modules"});
  } else if (meet && (ps.NM < 4 || ps.NM % 2 != 0)) {
    // Where only the tolerance makes the cables meet, the sum is below H as
    // stored: say why they meet.
    const char* why = CablesMeetWithinRounding(ps) ? "; here FS + FI equals H within rounding, so they meet" : "";
    out.push_back({Field::kNM, nm +
                                   "; when the cables meet at the central node (FS + FI >= H) "
                                   "the number of modules must be even and at least 4" +
                                   why});
  } else if (ps.NM > kMaxModules) {
    out.push_back({Field::kNM, nm + "; the model would have more than 2147483647 elements"});
  }
  if (ps.LM == 0) out.push_back({Field::kLM, "LM (module length) is 0"});
  if (ps.FS == 0) {
    out.push_back({Field::kFS, "FS (sag of the upper cable) is 0; the upper cable force H0 * FI / FS needs it"});
  }
  AddNonFinite(ps, ps.material_rows, &out);
  if (AddTypeRange(ps, &out) &&
      !TypesExpressible(ps.material_type_upper, ps.material_type_bottom, ps.material_type_hanger)) {
    out.push_back({Field::kTypeUpper,
                   "material types " + std::to_string(ps.material_type_upper) + ", " +
                       std::to_string(ps.material_type_bottom) + ", " + std::to_string(ps.material_type_hanger) +
                       " (upper cable, bottom cable, hangers) cannot be expressed: the Analysis geometry file "
                       "gives materials as element ranges in that order, so the types must start at 1 and "
                       "rise by at most 1 from family to family (1 1 1, 1 1 2, 1 2 2 or 1 2 3)"});
  }
  // The derived span and forces are computed only when nothing else was refused, so they start
  // from values already found usable.
  if (out.empty()) {
    // Derived values that could still overflow single precision.
    ParameterSet derived = ps;
    SetDerivedFields(derived);
    const std::array<float, kMemberFamilies> forces = PretensionForces(derived);
    if (!std::isfinite(derived.half_span)) {
      out.push_back({Field::kLM, "the span NM * LM is too large for a single-precision real"});
    } else if (!std::isfinite(forces[0]) || !std::isfinite(forces[2])) {
      out.push_back({Field::kH0,
                     "the pretension forces H0 * FI / FS and 8 * H0 * FI * LM / span^2 "
                     "are too large for a single-precision real"});
    }
  }
  return out;
}

// Unlike ModelRefusals, this reports a material_rows count outside 0 to 5, because the Geom file
// stores that count.
std::vector<Refusal> GeomWriteRefusals(const ParameterSet& ps, unsigned rows_present) {
  std::vector<Refusal> out;
  AddNonFinite(ps, ps.material_rows, &out);
  if (ps.material_rows < 0 || ps.material_rows > kMaxMaterials) {
    out.push_back({Field::kMaterials, "the number of material rows in use is " + std::to_string(ps.material_rows) +
                                          "; it runs from 0 to 5"});
  }
  // Only when every type is in range does 1u << (t.value - 1) stay within bits 0 to 4. Example:
  // type 3 with rows_present 0b011 finds bit 2 clear and refuses.
  if (AddTypeRange(ps, &out)) {
    for (const NamedType& t : Types(ps)) {
      if ((rows_present & (1u << (t.value - 1))) == 0) {
        out.push_back({t.field, std::string(t.uses) + " material type " + std::to_string(t.value) +
                                    ", but material row " + std::to_string(t.value) + " was never set"});
      }
    }
  }
  return out;
}

std::string TypeOutsideTable(std::string_view family, std::int32_t type) {
  return "the material type of the " + std::string(family) + " is " + std::to_string(type) +
         "; material types run from 1 to 5";
}

namespace {

// "FS (sag of the upper cable) is 0 and H (truss height) is 0": the fields
// of `named` whose value is 0.
std::string ZeroFields(std::initializer_list<std::pair<const char*, bool>> named) {
  // Example: with three zero fields the text is "A is 0, B is 0 and C is 0"; with none it is
  // empty.
  std::vector<std::string> zero;
  for (const auto& [name, is_zero] : named) {
    if (is_zero) zero.push_back(std::string(name) + " is 0");
  }
  std::string text;
  for (std::size_t i = 0; i < zero.size(); ++i) {
    text += i == 0 ? "" : i + 1 == zero.size() ? " and " : ", ";
    text += zero[i];
  }
  return text;
}

std::string Plain(float value) { return WithoutFinalPoint(ValueText(value)); }

}  // namespace

// Each refusal is two lines, CREATE's words then "\n" and the values meant. The core's own
// refusals that follow are single-line "Error: " messages.
std::vector<std::string> GeomCreateRefusals(const ParameterSet& ps, unsigned rows_present) {
  // CREATE's own words, and on a second line the values they mean.
  std::vector<std::string> out;
  auto refuse = [&out](const char* words, const std::string& values) { out.push_back(words + ("\n" + values)); };
  const bool modules_missing = ps.NM == 0 || ps.LM == 0;
  if (modules_missing) {
    refuse("Error: \"Number of Modulus or Modulus Length\" NOT completed",
           ZeroFields({{"NM (number of modules)", ps.NM == 0}, {"LM (module length)", ps.LM == 0}}));
  }

  // A failed sag check marks the layout unsettled, so any NM refusal from ModelRefusals is
  // suppressed further down.
  bool sag_failed = false;
  if (ps.H == 0 || ps.FS == 0 || ps.FI == 0) {
    refuse("Error: \"SAG\" NOT completed", ZeroFields({{"FS (sag of the upper cable)", ps.FS == 0},
                                                       {"FI (rise of the bottom cable)", ps.FI == 0},
                                                       {"H (truss height)", ps.H == 0}}));
    sag_failed = true;
  } else if (ps.H > 0 && ps.FS > 0 && ps.FI > 0) {
    // "Greater" and "equal" allow for the rounding of values that add up as
    // typed (checks.h).
    if (SagsExceedHeight(ps)) {
      refuse("Error: \"h\" must be >= \"fs + fi\"", "FS + FI = " + Plain(ps.FS) + " + " + Plain(ps.FI) + " = " +
                                                        WithoutFinalPoint(NumberText(double{ps.FS} + double{ps.FI})) +
                                                        ", more than H = " + Plain(ps.H));
      sag_failed = true;
    } else if (ps.NM > 0 && ps.NM % 2 != 0 && SagsAddUpToHeight(ps)) {
      refuse("Error: \"Number of Moduli\" must be an even number",
             "NM (number of modules) is " + std::to_string(ps.NM) + ", and FS + FI equals H");
      sag_failed = true;
    }
  }

  if (ps.area_hanger == 0 || ps.area_upper == 0 || ps.area_bottom == 0) {
    refuse("Error: \"AREA\" NOT completed", ZeroFields({{"the area of the upper cable", ps.area_upper == 0},
                                                        {"the area of the bottom cable", ps.area_bottom == 0},
                                                        {"the area of the hangers", ps.area_hanger == 0}}));
  }
  if (ps.material_type_upper == 0 || ps.material_type_bottom == 0 || ps.material_type_hanger == 0) {
    refuse("Error: \"Material Type\" NOT completed",
           ZeroFields({{"the material type of the upper cable", ps.material_type_upper == 0},
                       {"the material type of the bottom cable", ps.material_type_bottom == 0},
                       {"the material type of the hangers", ps.material_type_hanger == 0}}));
  }
  if (ps.material_rows == 0) {
    refuse("Error: \"MATERIAL\" NOT selected", "no material row has been applied");
  } else if (ps.material_rows >= 1 && ps.material_rows <= kMaxMaterials) {
    const MaterialRow& row = ps.Material(ps.material_rows);
    if (row[kElasticityModulus] == 0 || row[kSigmaTension] == 0) {
      const std::string of_row = " of material row " + std::to_string(ps.material_rows);
      const std::string modulus = "the " + std::string(kMaterialColumnNames[kElasticityModulus].name) + of_row;
      const std::string sigma = "the " + std::string(kMaterialColumnNames[kSigmaTension].name) + of_row;
      refuse("Error: \"Elasticity Modulus or SIGMA1\" NOT completed",
             ZeroFields({{modulus.c_str(), row[kElasticityModulus] == 0}, {sigma.c_str(), row[kSigmaTension] == 0}}));
    }
  }

  // What the core refuses besides, unless one of the checks above already
  // said it: a zero the checks named, the module count of a layout that the
  // sag check found unsettled, or a member's material row missing when no
  // row was applied at all.
  auto type_of = [&ps](Field field) {
    return field == Field::kTypeUpper    ? ps.material_type_upper
           : field == Field::kTypeBottom ? ps.material_type_bottom
                                         : ps.material_type_hanger;
  };
  std::vector<std::string> shown;
  // Example: a non-finite value produces the same message in both lists, and the comparison with
  // shown keeps it once. row_check marks GeomWriteRefusals, whose in-range type refusals mean a
  // row never set.
  auto consider = [&](const Refusal& refusal, bool row_check) {
    bool covered = false;
    switch (refusal.field) {
      case Field::kNM:
        covered = ps.NM == 0 || sag_failed;
        break;
      case Field::kLM:
        covered = ps.LM == 0;
        break;
      case Field::kFS:
        covered = ps.FS == 0;
        break;
      case Field::kTypeUpper:
      case Field::kTypeBottom:
      case Field::kTypeHanger: {
        const std::int32_t type = type_of(refusal.field);
        const bool row_missing = row_check && type >= 1 && type <= kMaxMaterials;
        // With no row applied at all, CREATE's "MATERIAL NOT selected" line already covers a
        // member's missing row.
        covered = type == 0 || (row_missing && ps.material_rows == 0);
        break;
      }
      default:
        break;
    }
    if (covered || std::find(shown.begin(), shown.end(), refusal.message) != shown.end()) return;
    shown.push_back(refusal.message);
    out.push_back("Error: " + refusal.message);
  };
  // ModelRefusals goes first, so a message shared with GeomWriteRefusals keeps ModelRefusals'
  // position.
  for (const Refusal& refusal : ModelRefusals(ps)) consider(refusal, false);
  for (const Refusal& refusal : GeomWriteRefusals(ps, rows_present)) consider(refusal, true);
  return out;
}

}  // namespace kelvara
