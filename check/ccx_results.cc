// SPDX-License-Identifier: MIT
#include "check/ccx_results.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "io/text_encoding.h"

namespace kelvara {
namespace {

// The table the following rows belong to; kNone drops rows until a known heading comes.
// kModeDisplacements is a displacements block whose heading came right after an eigenvalue number
// heading.
enum class Block { kNone, kDisplacements, kReactions, kTotalReaction, kStresses, kEigenvalues, kModeDisplacements };

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Strips blanks, tabs and carriage returns at both ends, so a file with CRLF line ends reads like
// one with LF; a line of blanks gives an empty view.
std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Splits at runs of blanks, tabs and carriage returns, so there are never empty fields: "  12
// 1.0E+00 -2.0" gives "12", "1.0E+00" and "-2.0".
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    at = line.find_first_not_of(" \t\r", at);
    if (at == std::string_view::npos) break;
    const std::size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
    fields.push_back(line.substr(at, end - at));
    at = end;
  }
  return fields;
}

// A number as ccx prints it, also Fortran's 1.000000-100.
bool ParseNumber(std::string_view text, double* value) {
  // Only the first such sign gets a letter, and the loop starts at index 1 so that a leading sign
  // is kept. For example, "1.000000-100" has its '-' after a '0', so it becomes "1.000000E-100";
  // "1.5D+03" keeps its sign, and its D becomes E below.
  std::string normal(text);
  // A sign after the first digit that does not follow an exponent letter
  // starts an exponent whose letter was dropped.
  for (std::size_t i = 1; i < normal.size(); ++i) {
    const char c = normal[i];
    const char before = normal[i - 1];
    if ((c == '+' || c == '-') && before != 'E' && before != 'e' && before != 'D' && before != 'd') {
      normal.insert(i, 1, 'E');
      break;
    }
  }
  for (char& c : normal) {
    if (c == 'D' || c == 'd') c = 'E';
  }
  const char* first = normal.data();
  const char* last = first + normal.size();
  // std::from_chars takes a leading '-' but not a '+', so the '+' is skipped here.
  if (first != last && *first == '+') ++first;
  const auto [end, ec] = std::from_chars(first, last, *value);
  return ec == std::errc() && end == last && std::isfinite(*value);
}

// The whole field must be an int32; a leading '+', trailing text or overflow all fail.
bool ParseInteger(std::string_view text, std::int32_t* value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return ec == std::errc() && end == text.data() + text.size();
}

// The time at the end of a heading: "... and time  0.2000000E+01".
bool HeadingTime(std::string_view line, double* time) {
  // rfind takes the last "time" on the line, and the rest of the line must be one number: "... and
  // time  0.2000000E+01" gives 2.
  const std::size_t at = line.rfind("time");
  return at != std::string_view::npos && ParseNumber(Trimmed(line.substr(at + 4)), time);
}

}  // namespace

// Times are compared exactly, so this finds a step by the value its heading printed, such as 1 or
// 2.
const CcxStep* CcxResults::Step(double time) const {
  for (const CcxStep& step : steps) {
    if (step.time == time) return &step;
  }
  return nullptr;
}

// Everything is built in a local CcxResults, and only a read that succeeds replaces *results; on
// an error *results is left as it was.
Status ReadCcxResults(std::string_view text, const std::string& name, CcxResults* results) {
  CcxResults read;
  Block block = Block::kNone;
  std::size_t step = 0;            // the step the block belongs to
  std::size_t mode = 0;            // the mode the block belongs to
  bool mode_follows = false;       // a mode's heading came last
  // Finds the step of a time, or appends it. All the blocks that carry one time share one CcxStep,
  // whatever order they come in.
  auto step_at = [&read](double time) {
    for (std::size_t s = 0; s < read.steps.size(); ++s) {
      if (read.steps[s].time == time) return s;
    }
    read.steps.push_back({});
    read.steps.back().time = time;
    return read.steps.size() - 1;
  };
  // Finds the mode of a number, or appends it. The eigenvalue table and the "NUMBER k" headings
  // fill the same CcxMode in either order.
  auto mode_at = [&read](std::int32_t number) {
    for (std::size_t m = 0; m < read.modes.size(); ++m) {
      if (read.modes[m].number == number) return m;
    }
    read.modes.push_back({});
    read.modes.back().number = number;
    return read.modes.size() - 1;
  };
  int line_number = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    // A last line without '\n' ends at the text's end; `at` then passes the size, which ends the
    // loop.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = Trimmed(text.substr(at, end - at));
    at = end + 1;
    ++line_number;
    if (line.empty()) continue;
    auto fault = [&](std::string_view what) {
      return Status::Error(name, line_number, "ccx's results hold '" + MessageExcerpt(what) + "' where a number belongs");
    };
    const char first = line.front();
    // A row of numbers starts with a digit, a sign or a point. Anything else is a heading, which
    // closes the block that is open.
    const bool data = (first >= '0' && first <= '9') || first == '-' || first == '+' || first == '.';
    if (!data) {
      // The eigenvalue table's own headings keep it open.
      if (block == Block::kEigenvalues &&
          (StartsWith(line, "MODE NO ") || StartsWith(line, "REAL PART") || StartsWith(line, "(RAD/TIME)"))) {
        continue;
      }
      double time = 0;
      // Read before the reset below, because any heading clears mode_follows. Only the heading
      // straight after "E I G E N V A L U E N U M B E R" counts as that mode's displacements.
      const bool after_mode = mode_follows;
      block = Block::kNone;
      mode_follows = false;
      if (StartsWith(line, "displacements (vx,vy,vz)") && HeadingTime(line, &time)) {
        block = after_mode ? Block::kModeDisplacements : Block::kDisplacements;
        // A mode's displacements leave `step` alone, so they never mix into a static step.
        if (!after_mode) step = step_at(time);
      } else if (StartsWith(line, "forces (fx,fy,fz)") && HeadingTime(line, &time)) {
        block = Block::kReactions;
        step = step_at(time);
      } else if (StartsWith(line, "total force (fx,fy,fz)") && HeadingTime(line, &time)) {
        block = Block::kTotalReaction;
        step = step_at(time);
      } else if (StartsWith(line, "stresses (elem, integ.pnt.") && HeadingTime(line, &time)) {
        block = Block::kStresses;
        step = step_at(time);
      } else if (StartsWith(line, "E I G E N V A L U E   O U T P U T")) {
        block = Block::kEigenvalues;
      } else if (StartsWith(line, "E I G E N V A L U E    N U M B E R")) {
        const std::vector<std::string_view> fields = Fields(line);
        std::int32_t number = 0;
        // The mode's number is the heading's last field; if it is not an integer, the read fails.
        if (!ParseInteger(fields.back(), &number)) return fault(fields.back());
        mode = mode_at(number);
        mode_follows = true;
      }
      continue;
    }
    // Rows under unknown headings are skipped, and so are the headings' own rows of text.
    if (block == Block::kNone) continue;
    const std::vector<std::string_view> fields = Fields(line);
    std::int32_t number = 0;
    // A total force row is three sums with no leading number. Every other row starts with a node,
    // element or mode number.
    if (block != Block::kTotalReaction && !ParseInteger(fields[0], &number)) return fault(fields[0]);
    std::vector<double> values;
    for (std::size_t i = block == Block::kTotalReaction ? 0 : 1; i < fields.size(); ++i) {
      double v = 0;
      if (!ParseNumber(fields[i], &v)) return fault(fields[i]);
      values.push_back(v);
    }
    // A stress row needs the integration point and six components, so 7 values. A displacement,
    // reaction or total row needs 3. An eigenvalue row has eigenvalue, rad/time, cycles/time and
    // imaginary part, so it has more than 3.
    const std::size_t needed = block == Block::kStresses ? 7 : 3;
    if (values.size() < needed) {
      return Status::Error(name, line_number, "ccx's results end a line early: '" + MessageExcerpt(line) + "'");
    }
    // For stresses values[0] is the integration point, so this vector goes unused there.
    const Vector3 vector{values[0], values[1], values[2]};
    switch (block) {
      case Block::kDisplacements:
        read.steps[step].displacements[number] = vector;
        break;
      case Block::kModeDisplacements:
        read.modes[mode].displacements[number] = vector;
        break;
      case Block::kReactions:
        read.steps[step].reactions[number] = vector;
        break;
      case Block::kTotalReaction:
        read.steps[step].has_total_reaction = true;
        read.steps[step].total_reaction = vector;
        break;
      case Block::kStresses:
        // The integration point number is dropped, and the points are appended in the order their
        // rows appear.
        read.steps[step].stresses[number].push_back({values[1], values[2], values[3], values[4], values[5], values[6]});
        break;
      case Block::kEigenvalues: {
        CcxMode& m = read.modes[mode_at(number)];
        m.eigenvalue = values[0];
        // values[0] is the eigenvalue and values[1] is rad/time, so values[2] is cycles/time.
        m.frequency = values[2];
        break;
      }
      case Block::kNone:
        break;
    }
  }
  // The sorts give the order the header promises. step_at and mode_at keep times and numbers
  // unique, so the unstable sort is enough.
  std::sort(read.steps.begin(), read.steps.end(), [](const CcxStep& a, const CcxStep& b) { return a.time < b.time; });
  std::sort(read.modes.begin(), read.modes.end(), [](const CcxMode& a, const CcxMode& b) { return a.number < b.number; });
  *results = std::move(read);
  return Status::Ok();
}

}  // namespace kelvara
