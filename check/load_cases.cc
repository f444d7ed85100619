// SPDX-License-Identifier: MIT
#include "check/load_cases.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>

#include "figures/figures.h"
#include "io/free_form.h"
#include "number_text/number_text.h"

namespace kelvara {
namespace {

// Case names may have at most this many characters, checked by IsCaseName.
constexpr std::size_t kMaxNameLength = 32;
// Appended to the error when a load's first word is none of the known kinds, so the message shows
// every form accepted.
constexpr char kLoadForms[] = "a load is self, down:Q, up:Q, node:N:FX:FY or temp:FAMILY:DT:ALPHA";

// Lowers byte by byte; each char is cast to unsigned char first because std::tolower does not
// accept negative values other than EOF.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Keeps every piece, empty ones included: "a::b" gives "a", "" and "b", and an empty text gives
// one empty part, so parts[0] always exists for ReadLoad.
std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// The length of the real at the start of `text` (0 when there is none) and
// its value.
std::size_t RealAtStart(std::string_view text, double* value) {
  // RealPrefix hands back the sign apart from the digits, so from_chars converts the magnitude and
  // the sign is applied afterwards.
  std::string normalized;
  bool negative = false;
  const std::size_t length = RealPrefix(text, &normalized, &negative);
  if (length == 0) return 0;
  double v = 0;
  const auto [end, ec] = std::from_chars(normalized.data(), normalized.data() + normalized.size(), v);
  // A prefix that does not convert in full, or converts to an infinite value, counts as no number
  // at all (length 0).
  if (ec != std::errc() || end != normalized.data() + normalized.size() || !std::isfinite(v)) return 0;
  *value = negative ? -v : v;
  return length;
}

// Reads the whole text as a real.
Status ReadNumber(std::string_view text, const std::string& source, const std::string& what, double* value) {
  // The whole text must be the number: "2.5x" reads a prefix of 3 characters, not 4, and is
  // refused; an empty text is refused before reading.
  if (text.empty() || RealAtStart(text, value) != text.size()) {
    return Status::Error(source, 0, what + " must be a number, not '" + std::string(text) + "'");
  }
  return Status::Ok();
}

// Compares case-insensitively with FamilyWord's words for groups 1 to 3, so "Upper" gives 1;
// nothing is written to `group` on failure.
Status ReadFamily(std::string_view text, const std::string& source, std::int32_t* group) {
  const std::string word = Lower(text);
  for (std::int32_t g = 1; g <= 3; ++g) {
    if (word == FamilyWord(g)) {
      *group = g;
      return Status::Ok();
    }
  }
  return Status::Error(source, 0,
                       "unknown member family '" + std::string(text) + "'; the families are upper, bottom and hangers");
}

// Any group other than 1 or 2 reads as the hangers.
const char* FamilyName(std::int32_t g) { return g == 1 ? "the upper cable" : g == 2 ? "the bottom cable" : "the hangers"; }

// A span load shows its magnitude with the sign turned into a direction: per_span -5 (read from
// up:5) reads "5 per unit of span up on" its family.
std::string Describe(const Load& load) {
  switch (load.kind) {
    case Load::Kind::kSelfWeight:
      return "self weight";
    case Load::Kind::kSpanLoad:
      return WithoutFinalPoint(NumberText(std::abs(load.per_span))) + " per unit of span " + (load.per_span < 0 ? "up" : "down") +
             " on " + FamilyName(load.group);
    case Load::Kind::kNodeForce:
      return "force (" + WithoutFinalPoint(NumberText(load.fx)) + ", " + WithoutFinalPoint(NumberText(load.fy)) +
             ") at node " + std::to_string(load.node);
    case Load::Kind::kTemperature:
      return "temperature change " + WithoutFinalPoint(NumberText(load.change)) + " of " + FamilyName(load.group) +
             ", coefficient " + WithoutFinalPoint(NumberText(load.coefficient));
  }
  // Reached only for a kind that is none of the four enumerators.
  return {};
}

// A factor as the descriptions show it: "1.35", "-1".
std::string FactorText(double factor) { return WithoutFinalPoint(NumberText(factor)); }

}  // namespace

std::string FamilyWord(std::int32_t g) { return g == 1 ? "upper" : g == 2 ? "bottom" : "hangers"; }

// Between 1 and kMaxNameLength characters, each a letter, a digit or an underscore.
bool IsCaseName(std::string_view name) {
  return !name.empty() && name.size() <= kMaxNameLength && std::all_of(name.begin(), name.end(), [](char c) {
           return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
         });
}

// The first colon-separated word picks the kind, in any letter case; `load` is written only when
// the whole text reads, and `text` keeps the text as given for LoadsFit's messages.
Status ReadLoad(std::string_view text, const std::string& source, Load* load) {
  const std::vector<std::string_view> parts = SplitAt(text, ':');
  const std::string kind = Lower(parts[0]);
  Load read;
  read.text = std::string(text);
  auto shape = [&](const char* forms) {
    return Status::Error(source, 0, "expected " + std::string(forms) + ", not '" + std::string(text) + "'");
  };
  if (kind == "self") {
    if (parts.size() != 1) return shape("self");
    read.kind = Load::Kind::kSelfWeight;
  } else if (kind == "down" || kind == "up") {
    const std::string forms = kind + ":Q or " + kind + ":Q:bottom";
    if (parts.size() < 2 || parts.size() > 3) return shape(forms.c_str());
    read.kind = Load::Kind::kSpanLoad;
    if (Status s = ReadNumber(parts[1], source, "Q (the load per unit of span)", &read.per_span); !s.ok()) return s;
    // An upward load is kept as a negative per_span, so "up:3" stores -3 and StepLoadsOf's sign
    // turns it into an upward force.
    if (kind == "up") read.per_span = -read.per_span;
    if (parts.size() == 3) {
      // Only the two cables may take a span load; "hangers" in the third place is refused.
      if (Lower(parts[2]) != "bottom" && Lower(parts[2]) != "upper") return shape(forms.c_str());
      read.group = Lower(parts[2]) == "bottom" ? 2 : 1;
    }
  } else if (kind == "node") {
    if (parts.size() != 4) return shape("node:N:FX:FY");
    read.kind = Load::Kind::kNodeForce;
    // Only a lower bound is checked here; whether the node exists is checked by LoadsFit against
    // the model.
    if (!ParseInteger(parts[1], &read.node) || read.node < 1) {
      return Status::Error(source, 0, "N (the node) must be a node number, not '" + std::string(parts[1]) + "'");
    }
    if (Status s = ReadNumber(parts[2], source, "FX (the force along x)", &read.fx); !s.ok()) return s;
    if (Status s = ReadNumber(parts[3], source, "FY (the force along y, upwards)", &read.fy); !s.ok()) return s;
  } else if (kind == "temp") {
    if (parts.size() != 4) return shape("temp:FAMILY:DT:ALPHA");
    read.kind = Load::Kind::kTemperature;
    if (Status s = ReadFamily(parts[1], source, &read.group); !s.ok()) return s;
    if (Status s = ReadNumber(parts[2], source, "DT (the temperature change)", &read.change); !s.ok()) return s;
    if (Status s = ReadNumber(parts[3], source, "ALPHA (the coefficient of expansion)", &read.coefficient); !s.ok()) {
      return s;
    }
  } else {
    return Status::Error(source, 0, "unknown load '" + std::string(parts[0]) + "'; " + kLoadForms);
  }
  *load = std::move(read);
  return Status::Ok();
}

// Terms are an optional factor with '*', then a case name, joined by '+' or '-', with an optional
// leading sign: "1.35*self+1.5*deck" gives (1.35, self) and (1.5, deck), "-deck" gives (-1, deck).
Status ReadCombination(std::string_view text, const std::string& source, Combination* combination) {
  Combination read;
  read.text = std::string(text);
  const Status shape =
      Status::Error(source, 0, "expected terms such as 1.35*self+1.5*deck, not '" + std::string(text) + "'");
  std::size_t at = 0;
  double sign = 1;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) sign = text[at++] == '-' ? -1 : 1;
  for (;;) {
    CombinationTerm term;
    double factor = 1;
    const std::size_t length = RealAtStart(text.substr(at), &factor);
    // A number counts as a factor only when '*' follows it; otherwise the position stays and the
    // text is read as a name, so "2deck" is the case "2deck" with factor 1, and the factor is
    // reset because RealAtStart may have written it.
    if (length > 0 && at + length < text.size() && text[at + length] == '*') {
      at += length + 1;
    } else {
      factor = 1;
    }
    // The sign before a term scales its factor: "a-2*b" gives b the factor -2.
    term.factor = sign * factor;
    std::size_t end = at;
    while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) ++end;
    term.case_name = std::string(text.substr(at, end - at));
    // An empty name, as in "1.5*" or "a++b", makes the whole text fail.
    if (!IsCaseName(term.case_name)) return shape;
    read.terms.push_back(std::move(term));
    if (end == text.size()) break;
    // Any character other than '+' or '-' after a name, a space included, fails the text.
    if (text[end] != '+' && text[end] != '-') return shape;
    sign = text[end] == '-' ? -1 : 1;
    at = end + 1;
  }
  *combination = std::move(read);
  return Status::Ok();
}

// Cases and combinations share one set of names, compared in lower case, and the first repeat
// found is reported; a combination's terms must then match a case's name exactly, letter case
// included.
Status CheckNames(const CheckLoads& loads) {
  std::vector<std::string> seen;
  auto once = [&seen](const std::string& name, const char* what) {
    const std::string lower = Lower(name);
    if (std::find(seen.begin(), seen.end(), lower) != seen.end()) {
      return Status::Error("the name '" + name + "' is given to more than one " + what +
                           " (names count alike in any letter case)");
    }
    seen.push_back(lower);
    return Status::Ok();
  };
  for (const LoadCase& c : loads.cases) {
    if (Status s = once(c.name, "case or combination"); !s.ok()) return s;
  }
  for (const Combination& c : loads.combinations) {
    if (Status s = once(c.name, "case or combination"); !s.ok()) return s;
  }
  for (const Combination& c : loads.combinations) {
    for (const CombinationTerm& t : c.terms) {
      const bool is_case = std::any_of(loads.cases.begin(), loads.cases.end(),
                                       [&t](const LoadCase& lc) { return lc.name == t.case_name; });
      if (!is_case) {
        return Status::Error("--combine " + c.name + "=" + c.text + ": there is no case '" + t.case_name +
                             "'; a combination combines the cases given with --case");
      }
    }
  }
  return Status::Ok();
}

// Cases come first, then combinations, the order CheckResults keeps; a case's loads get factor 1,
// and each combination term repeats its case's loads times the term's factor.
std::vector<Analysis> Analyses(const CheckLoads& loads) {
  std::vector<Analysis> analyses;
  for (const LoadCase& c : loads.cases) {
    Analysis a;
    a.name = c.name;
    for (const Load& load : c.loads) {
      a.description += (a.description.empty() ? "" : "; ") + Describe(load);
      a.loads.emplace_back(1.0, load);
    }
    if (a.description.empty()) a.description = "pretension alone";
    analyses.push_back(std::move(a));
  }
  for (const Combination& c : loads.combinations) {
    Analysis a;
    a.name = c.name;
    a.combination = true;
    for (const CombinationTerm& t : c.terms) {
      // Builds "1.35 x self + 1.5 x deck": a negative factor becomes " - " with its magnitude, or
      // a leading "-" on the first term, and a magnitude of 1 is left out.
      if (!a.description.empty()) a.description += t.factor < 0 ? " - " : " + ";
      if (a.description.empty() && t.factor < 0) a.description += "-";
      const std::string magnitude = FactorText(std::abs(t.factor));
      a.description += (magnitude == "1" ? std::string() : magnitude + " x ") + t.case_name;
      // Relies on CheckNames having matched every term to a case; a term naming no case would add
      // no loads.
      for (const LoadCase& lc : loads.cases) {
        if (lc.name != t.case_name) continue;
        for (const Load& load : lc.loads) a.loads.emplace_back(t.factor, load);
      }
    }
    analyses.push_back(std::move(a));
  }
  return analyses;
}

// Checks each factored load against the model before any deck is built and reports the first that
// does not fit.
Status LoadsFit(const AnalysisModel& model, const SelfWeight& weight, const Analysis& analysis) {
  for (const auto& [factor, load] : analysis.loads) {
    const std::string source = (analysis.combination ? "combination " : "case ") + analysis.name;
    switch (load.kind) {
      case Load::Kind::kSelfWeight:
        if (!weight.included) {
          return Status::Error(source + ": the self weight cannot be included: " + weight.note);
        }
        break;
      case Load::Kind::kNodeForce:
        if (load.node > model.node_count) {
          return Status::Error(source + ": " + load.text + ": there is no node " + std::to_string(load.node) +
                               "; the nodes are 1 to " + std::to_string(model.node_count));
        }
        break;
      case Load::Kind::kSpanLoad:
      case Load::Kind::kTemperature:
        // The size test comes first so Group is never asked for a family the model lacks; last <
        // first marks a family with no elements.
        if (static_cast<std::int32_t>(model.groups.size()) < load.group ||
            model.Group(load.group).last < model.Group(load.group).first) {
          return Status::Error(source + ": " + load.text + ": the model has no " + FamilyWord(load.group) +
                               " elements");
        }
        break;
    }
  }
  return Status::Ok();
}

// Gathers all factored loads into one step: self-weight factors are summed, span loads are lumped
// onto nodes, node forces are added, and temperature changes become a strain per family.
StepLoads StepLoadsOf(const AnalysisModel& model, const Analysis& analysis) {
  StepLoads step;
  step.description = analysis.name + ", " + analysis.description;
  std::vector<std::array<double, 2>> forces(model.nodes.size(), {0, 0});
  std::vector<bool> loaded(model.nodes.size(), false);
  auto add = [&](std::int32_t node, double fx, double fy) {
    forces[static_cast<std::size_t>(node - 1)][0] += fx;
    forces[static_cast<std::size_t>(node - 1)][1] += fy;
    loaded[static_cast<std::size_t>(node - 1)] = true;
  };
  for (const auto& [factor, load] : analysis.loads) {
    switch (load.kind) {
      case Load::Kind::kSelfWeight:
        step.self_weight += factor;
        break;
      case Load::Kind::kSpanLoad: {
        const AnalysisGroup& group = model.Group(load.group);
        for (std::int32_t e = group.first; e <= group.last; ++e) {
          const AnalysisElement& el = model.Element(e);
          const double dx = std::abs(double{model.Node(el.node2).x} - double{model.Node(el.node1).x});
          // Each element of the family takes Q times its horizontal length, half at each end,
          // downwards for positive Q: down:2 at factor 1.5 on an element 4 long gives -6 at both
          // nodes, and a node shared by two elements gets both halves.
          const double half = -factor * load.per_span * dx / 2;
          add(el.node1, 0, half);
          add(el.node2, 0, half);
        }
        break;
      }
      case Load::Kind::kNodeForce:
        add(load.node, factor * load.fx, factor * load.fy);
        break;
      case Load::Kind::kTemperature:
        // The strains exist only once a temperature load appears; resize keeps strains already
        // summed, and each adds factor x DT x ALPHA.
        step.strains.resize(model.groups.size(), 0);
        step.strains[static_cast<std::size_t>(load.group - 1)] += factor * load.change * load.coefficient;
        break;
    }
  }
  // Forces are listed in node order, and a node whose loads cancel to exactly zero is left out.
  for (std::size_t n = 0; n < forces.size(); ++n) {
    if (loaded[n] && (forces[n][0] != 0 || forces[n][1] != 0)) {
      step.forces.push_back({static_cast<std::int32_t>(n + 1), forces[n][0], forces[n][1]});
    }
  }
  return step;
}

// Rebuilds the step's loads node by node, gravity included, so the loads applied at supports can
// be added to ccx's reactions.
std::vector<std::array<double, 2>> AppliedForces(const AnalysisModel& model, const StepLoads& loads,
                                                 const SelfWeight& weight) {
  std::vector<std::array<double, 2>> applied(model.nodes.size(), {0, 0});
  for (const NodeForce& f : loads.forces) {
    applied[static_cast<std::size_t>(f.node - 1)][0] += f.fx;
    applied[static_cast<std::size_t>(f.node - 1)][1] += f.fy;
  }
  if (loads.self_weight != 0 && weight.included) {
    const std::vector<double> masses = NodeMasses(model, weight);
    // Self weight acts downwards on each node in proportion to the summed self-weight factor, and
    // only when the weight can be included.
    for (std::size_t n = 0; n < masses.size(); ++n) applied[n][1] -= loads.self_weight * weight.gravity * masses[n];
  }
  return applied;
}

}  // namespace kelvara
