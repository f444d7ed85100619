// SPDX-License-Identifier: MIT
#include "analysis_file/analysis_reader.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "analysis_file/analysis_format.h"
#include "io/free_form.h"
#include "io/text_encoding.h"
#include "model/model_tables.h"

namespace kelvara {
namespace {

using namespace analysis_format;

// Drops trailing blanks and tabs, so a keyword or date line padded with either still matches.
// TrimBlanks below drops blanks only, because a tab may belong to a title or unit name.
std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Titles and unit names keep every character but their trailing blanks, as
// the writer wrote them (a tab is part of the name); they are kept as the
// characters the bytes stand for (ShownText).
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A line or a keyword as a message quotes it: its characters, cut short.
std::string Quoted(std::string_view s) {
  std::string quoted(1, '"');
  quoted += MessageExcerpt(s);
  quoted += '"';
  return quoted;
}

// True for a line that, without trailing blanks and tabs, is one of the six section keywords, or
// that begins with the end keyword; the end line carries a path after it. The node, topology,
// group and material loops use this to spot a section that came too early.
bool IsKeywordLine(std::string_view line) {
  line = TrimRight(line);
  for (std::string_view k : {kSupports, kUnits, kNodes, kTopology, kElements, kMaterials}) {
    if (line == k) return true;
  }
  return line.substr(0, kEnd.size()) == kEnd;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "dd/mm/yyyy   hh:mm:ss"
bool IsDateLine(std::string_view line) {
  line = TrimRight(line);
  if (line.size() != kDateLine.size()) return false;
  // Each '0' in kDateLine accepts any digit, and every other character must be the same character.
  // Only the shape of the line is compared.
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (kDateLine[i] == '0' ? !IsDigit(line[i]) : line[i] != kDateLine[i]) return false;
  }
  return true;
}

// Reads one file from top to bottom, one section after another, into an AnalysisModel. Each step
// takes lines through Next into line_, and Split cuts line_ into values_. The views in values_
// point into line_, so they are valid only until the next call to Next.
class Reader {
 public:
  explicit Reader(LineReader& lines) : lines_(lines) {}

  Status Read(AnalysisModel* m);

 private:
  // Error blames the line just read. ErrorAt blames an earlier line, such as a topology row, once
  // reading has moved past it.
  Status Error(const std::string& what) const { return Status::Error(lines_.name(), lines_.line_number(), what); }
  Status ErrorAt(int line, const std::string& what) const { return Status::Error(lines_.name(), line, what); }

  // Reads the next line into line_; `what` names the line for the message
  // when the file ends first.
  Status Next(const std::string& what);
  Status Expect(std::string_view text, const std::string& what);
  // Splits line_ into exactly `count` values; `shape` says what the line holds.
  Status Split(std::size_t count, const std::string& shape);
  // The value's text goes into a Token together with the current line number, so a conversion
  // failure names this line and `what`.
  Status Integer(std::size_t i, const std::string& what, std::int32_t* v) const {
    return TokenToInteger(Token{std::string(values_[i]), lines_.line_number()}, lines_.name(), what, v);
  }
  Status Real(std::size_t i, const std::string& what, float* v) const {
    return TokenToReal(Token{std::string(values_[i]), lines_.line_number()}, lines_.name(), what, v);
  }

  Status Header(AnalysisModel* m);
  Status Counts(AnalysisModel* m);
  Status Nodes(AnalysisModel* m);
  Status Topology(AnalysisModel* m);
  Status Elements(AnalysisModel* m);
  Status Groups(AnalysisModel* m);
  Status MaterialLines(AnalysisModel* m);
  Status Tail(AnalysisModel* m);

  LineReader& lines_;
  std::string line_;
  std::vector<std::string_view> values_;
  int topology_line_ = 0;  // the line of "NOD&TOPOLOGIE:"; node n's row follows n lines later
};

// There are three outcomes: a line was read, the reader's own failure is passed on, or the input
// ended. When no line was read at all, the message is "the file is empty" rather than one naming
// `what`.
Status Reader::Next(const std::string& what) {
  if (lines_.Next(&line_)) return Status::Ok();
  if (!lines_.status().ok()) return lines_.status();
  if (lines_.line_number() == 0) return Status::Error(lines_.name(), 0, "the file is empty");
  return Error("the file ends before " + what);
}

Status Reader::Expect(std::string_view text, const std::string& what) {
  Status s = Next(what);
  if (!s.ok()) return s;
  // The line is compared after trimming trailing blanks and tabs, so padding after a keyword is
  // accepted.
  if (TrimRight(line_) != text) return Error("expected " + Quoted(text) + ", found " + Quoted(line_));
  return Status::Ok();
}

Status Reader::Split(std::size_t count, const std::string& shape) {
  // SplitValues reports false for an empty value between commas. Otherwise the line must hold
  // exactly `count` values, no more and no fewer.
  if (!SplitValues(line_, &values_)) return Error("empty value between commas in " + shape);
  if (values_.size() != count) {
    return Error(shape + " must hold " + std::to_string(count) + " values, found " + std::to_string(values_.size()) +
                 ": " + Quoted(line_));
  }
  return Status::Ok();
}

// The first five lines are read in this order: the generated-by line, the geometry-file line, a
// layout line that must be one of the two layout texts, the comment end, and the title. A wrong
// first line is reported as "not an Analysis geometry file".
Status Reader::Header(AnalysisModel* m) {
  Status s = Next("the header");
  if (!s.ok()) return s;
  if (TrimRight(line_) != kGeneratedBy) {
    return Error("this is not an Analysis geometry file: the first line must be " + Quoted(kGeneratedBy));
  }
  s = Expect(kGeometryFile, "the header");
  if (!s.ok()) return s;
  s = Next("the layout line");
  if (!s.ok()) return s;
  const std::string_view layout = TrimRight(line_);
  if (layout == kWithHangers) {
    m->layout = AnalysisLayout::kHangers;
  } else if (layout == kAtCentralNode) {
    m->layout = AnalysisLayout::kCentralNode;
  } else {
    return Error("the layout line must be " + Quoted(kWithHangers) + " or " + Quoted(kAtCentralNode) + ", found " +
                 Quoted(line_));
  }
  s = Expect(kCommentEnd, "the header");
  if (!s.ok()) return s;
  s = Next("the title line");
  if (!s.ok()) return s;
  // The title is kept with any tabs; only trailing blanks go.
  m->title = ShownText(TrimBlanks(line_));
  return Status::Ok();
}

Status Reader::Counts(AnalysisModel* m) {
  const std::string count_line = "the count line (NN, NE, NDIM, 0, TOPO_COLS)";
  Status s = Next(count_line);
  if (s.ok()) s = Split(5, count_line);
  std::int32_t ndim = 0, zero = 0, cols = 0;
  if (s.ok()) s = Integer(0, "NN (the number of nodes)", &m->node_count);
  if (s.ok()) s = Integer(1, "NE (the number of elements)", &m->element_count);
  if (s.ok()) s = Integer(2, "NDIM", &ndim);
  if (s.ok()) s = Integer(3, "the fourth value of the count line", &zero);
  if (s.ok()) s = Integer(4, "TOPO_COLS", &cols);
  if (!s.ok()) return s;
  if (m->node_count < 4) {
    return Error("NN (the number of nodes) must be at least 4, the support nodes; found " +
                 std::to_string(m->node_count));
  }
  if (m->element_count < 1)
    return Error("NE (the number of elements) must be at least 1; found " + std::to_string(m->element_count));
  // The check is done in 64 bits so that 2·NN cannot overflow. A node row names at most 4 elements
  // and each element sits at 2 nodes, so NE can be at most 4·NN/2 = 2·NN. With NN = 4, NE may be
  // as large as 8.
  if (std::int64_t{m->element_count} > 2 * std::int64_t{m->node_count}) {
    return Error("NE = " + std::to_string(m->element_count) +
                 " elements cannot meet at NN = " + std::to_string(m->node_count) +
                 " nodes: a node row names at most 4 elements and every element sits at 2 nodes");
  }
  if (ndim != 2) return Error("NDIM must be 2 (a plane model); found " + std::to_string(ndim));
  if (cols != 4) return Error("TOPO_COLS must be 4 (elements per node row); found " + std::to_string(cols));

  const std::string support_line = "the support line";
  s = Next(support_line);
  if (s.ok()) s = Split(4, support_line);
  std::int32_t third = 0, fourth = 0;
  if (s.ok()) s = Integer(0, "the first support node", &m->support_first);
  if (s.ok()) s = Integer(1, "the last support node", &m->support_last);
  if (s.ok()) s = Integer(2, "the third value of the support line", &third);
  if (s.ok()) s = Integer(3, "the fourth value of the support line", &fourth);
  if (!s.ok()) return s;
  // The support nodes must form a range with 1 ≤ first ≤ last ≤ NN. For example, 3 to 2 is
  // refused, and so is 1 to NN+1.
  if (m->support_first < 1 || m->support_last > m->node_count || m->support_first > m->support_last) {
    return Error("the support nodes " + std::to_string(m->support_first) + " to " + std::to_string(m->support_last) +
                 " are not a range of nodes within 1 to NN = " + std::to_string(m->node_count));
  }
  return Status::Ok();
}

Status Reader::Nodes(AnalysisModel* m) {
  Status s = Expect(kSupports, Quoted(kSupports));
  if (s.ok()) s = Expect(kUnits, Quoted(kUnits));
  // The three unit lines are read in a fixed order (length, area, force), and each keeps every
  // character except trailing blanks.
  std::string* units[] = {&m->unit_length, &m->unit_area, &m->unit_force};
  const char* unit_names[] = {"the length unit", "the area unit", "the force unit"};
  for (int i = 0; i < 3 && s.ok(); ++i) {
    s = Next(unit_names[i]);
    if (s.ok()) *units[i] = ShownText(TrimBlanks(line_));
  }
  if (s.ok()) s = Expect(kNodes, Quoted(kNodes));
  if (!s.ok()) return s;

  // Stored as the lines arrive: a count line that promises more nodes than
  // the file holds costs nothing.
  for (std::int32_t n = 1; n <= m->node_count; ++n) {
    const std::string progress = std::to_string(n - 1) + " of NN = " + std::to_string(m->node_count) + " node lines";
    s = Next("node " + std::to_string(n) + ", after " + progress);
    if (!s.ok()) return s;
    // A keyword here means the file holds fewer node lines than NN promised. The message counts
    // how many of them came before it.
    if (IsKeywordLine(line_)) return Error("found " + Quoted(line_) + " after " + progress);
    s = Split(3, "a node line (node, x, y)");
    std::int32_t number = 0;
    AnalysisNode node;
    if (s.ok()) s = Integer(0, "the node number", &number);
    // Node numbers must run 1, 2, 3 and so on in order, so nodes[n-1] is always node n. The
    // Topology and Elements steps rely on this.
    if (s.ok() && number != n) {
      s = Error("expected node " + std::to_string(n) + ", found node " + std::string(values_[0]));
    }
    if (s.ok()) s = Real(1, "x of node " + std::to_string(n), &node.x);
    if (s.ok()) s = Real(2, "y of node " + std::to_string(n), &node.y);
    if (!s.ok()) return s;
    m->nodes.push_back(node);
  }
  return Status::Ok();
}

// Reads one row per node, each naming up to four elements. Column value 0 marks an empty place.
Status Reader::Topology(AnalysisModel* m) {
  Status s = Expect(kTopology, Quoted(kTopology) + " after the NN = " + std::to_string(m->node_count) + " node lines");
  if (!s.ok()) return s;
  // This line number is kept so Elements can point at node n's row as topology_line_ + n.
  topology_line_ = lines_.line_number();
  for (std::int32_t n = 1; n <= m->node_count; ++n) {
    const std::string progress =
        std::to_string(n - 1) + " of NN = " + std::to_string(m->node_count) + " topology lines";
    s = Next("the topology of node " + std::to_string(n) + ", after " + progress);
    if (!s.ok()) return s;
    if (IsKeywordLine(line_)) return Error("found " + Quoted(line_) + " after " + progress);
    s = Split(5, "a topology line (node and 4 elements)");
    std::int32_t number = 0;
    if (s.ok()) s = Integer(0, "the node number", &number);
    if (s.ok() && number != n) {
      s = Error("expected the topology of node " + std::to_string(n) + ", found node " + std::string(values_[0]));
    }
    // This index is always valid, because Nodes pushed exactly NN nodes before this step runs.
    AnalysisNode& node = m->nodes[static_cast<std::size_t>(n - 1)];
    for (std::size_t c = 0; c < 4 && s.ok(); ++c) {
      std::int32_t e = 0;
      s = Integer(c + 1, "an element of node " + std::to_string(n), &e);
      if (!s.ok()) break;
      // The value 0 is allowed and means an empty column. A nonzero element is searched for only
      // among the earlier columns of the same row. For example, "5 3 7 0 0" is accepted, while "5
      // 3 3 0 0" fails at the second element.
      if (e < 0 || e > m->element_count) {
        s = Error("element " + std::to_string(e) + " at node " + std::to_string(n) +
                  " is outside 1 to NE = " + std::to_string(m->element_count));
      } else if (e != 0 && std::find(node.topo.begin(), node.topo.begin() + static_cast<std::ptrdiff_t>(c), e) !=
                               node.topo.begin() + static_cast<std::ptrdiff_t>(c)) {
        s = Error("element " + std::to_string(e) + " appears twice at node " + std::to_string(n));
      }
      node.topo[c] = e;
    }
    if (!s.ok()) return s;
  }
  return Status::Ok();
}

// Every element from the two node rows that name it. node_count rows are
// there, so element_count (at most 2 x node_count) is backed by real lines
// before anything is sized by it.
Status Reader::Elements(AnalysisModel* m) {
  // Rows are walked in ascending node order, and a row never names an element twice. So node1 is
  // set first and is always the lower of the two nodes. A third mention of an element is blamed on
  // the row of the node that named it.
  m->elements.assign(static_cast<std::size_t>(m->element_count), AnalysisElement{});
  for (std::int32_t n = 1; n <= m->node_count; ++n) {
    for (std::int32_t e : m->Node(n).topo) {
      if (e == 0) continue;
      AnalysisElement& el = m->elements[static_cast<std::size_t>(e - 1)];
      if (el.node1 == 0) {
        el.node1 = n;
      } else if (el.node2 == 0) {
        el.node2 = n;
      } else {
        return ErrorAt(topology_line_ + n, "element " + std::to_string(e) + " appears at a third node, " +
                                               std::to_string(n) + ", after nodes " + std::to_string(el.node1) +
                                               " and " + std::to_string(el.node2));
      }
    }
  }
  // After the walk, every element must have both nodes. An element named nowhere is blamed on the
  // "NOD&TOPOLOGIE:" line, and one named once is blamed on its only row.
  for (std::int32_t e = 1; e <= m->element_count; ++e) {
    const AnalysisElement& el = m->Element(e);
    if (el.node1 == 0) {
      return ErrorAt(topology_line_, "element " + std::to_string(e) +
                                         " appears at no node (NE = " + std::to_string(m->element_count) + ")");
    }
    if (el.node2 == 0) {
      return ErrorAt(topology_line_ + el.node1, "element " + std::to_string(e) + " appears only at node " +
                                                    std::to_string(el.node1) + "; an element joins two nodes");
    }
  }
  return Status::Ok();
}

// Reads group lines until the materials keyword. Each group must start right after the previous
// group's last element, so the groups tile 1..NE in order. For example, with NE = 10, groups 1–4
// and 5–10 pass, while 1–4 and 6–10 fail.
Status Reader::Groups(AnalysisModel* m) {
  Status s =
      Expect(kElements, Quoted(kElements) + " after the NN = " + std::to_string(m->node_count) + " topology lines");
  if (!s.ok()) return s;
  std::int32_t covered = 0;  // the last element of the groups so far
  for (;;) {
    s = Next(Quoted(kMaterials));
    if (!s.ok()) return s;
    if (TrimRight(line_) == kMaterials) break;
    if (IsKeywordLine(line_))
      return Error("expected a group line or " + Quoted(kMaterials) + ", found " + Quoted(line_));
    const std::int32_t g = static_cast<std::int32_t>(m->groups.size()) + 1;
    // The count is checked before the line is split, so a file can never add more than kMaxGroups
    // groups.
    if (g > kMaxGroups) return Error("more than " + std::to_string(kMaxGroups) + " group lines");
    const std::string name = "group " + std::to_string(g);
    s = Split(4, "a group line (first and last element, area, force)");
    AnalysisGroup group;
    if (s.ok()) s = Integer(0, "the first element of " + name, &group.first);
    if (s.ok()) s = Integer(1, "the last element of " + name, &group.last);
    if (s.ok()) s = Real(2, "the area of " + name, &group.area);
    if (s.ok()) s = Real(3, "the force of " + name, &group.force);
    if (!s.ok()) return s;
    if (group.first != covered + 1) {
      return Error(name + " starts at element " + std::to_string(group.first) + "; it must start at element " +
                   std::to_string(covered + 1) + ", after the group before it");
    }
    if (group.last < group.first || group.last > m->element_count) {
      return Error(name + " ends at element " + std::to_string(group.last) + ", outside " +
                   std::to_string(group.first) + " to NE = " + std::to_string(m->element_count));
    }
    // Each element is stamped with its 1-based group number. Because the ranges do not overlap,
    // each element is stamped exactly once.
    for (std::int32_t e = group.first; e <= group.last; ++e) m->elements[static_cast<std::size_t>(e - 1)].group = g;
    covered = group.last;
    m->groups.push_back(group);
  }
  // A file that stops short of NE is refused here. For example, groups covering 1–8 with NE = 10
  // report elements 9 to 10.
  if (covered != m->element_count) {
    return Error("elements " + std::to_string(covered + 1) + " to " + std::to_string(m->element_count) +
                 " are in no group");
  }
  return Status::Ok();
}

// Each material line gives the last element of its range. The range starts after the highest
// element covered so far, so with type_end 6 and then 10, material 1 gets elements 1–6 and
// material 2 gets 7–10. A type_end at or below the covered value gives that material no elements,
// and covered keeps its maximum.
Status Reader::MaterialLines(AnalysisModel* m) {
  std::int32_t covered = 0;  // the last element with a material so far
  for (;;) {
    Status s = Next(Quoted(kEnd));
    if (!s.ok()) return s;
    // The end line is recognised by its prefix because a path follows the keyword. The loop leaves
    // that line in line_ for Tail.
    if (TrimRight(line_).substr(0, kEnd.size()) == kEnd) break;
    if (IsKeywordLine(line_)) return Error("expected a material line or " + Quoted(kEnd) + ", found " + Quoted(line_));
    // A date line reached here means the end line is missing, and the message says so instead of
    // reporting a bad material line.
    if (IsDateLine(line_)) return Error("the end line " + Quoted(kEnd) + " is missing before the date line");
    const std::int32_t mat = static_cast<std::int32_t>(m->materials.size()) + 1;
    if (mat > kMaxMaterials) return Error("more than " + std::to_string(kMaxMaterials) + " material lines");
    const std::string name = "material " + std::to_string(mat);
    s = Split(8, "a material line (number, last element, 6 values)");
    std::int32_t number = 0;
    AnalysisMaterial material;
    if (s.ok()) s = Integer(0, "the material number", &number);
    if (s.ok() && number != mat)
      s = Error("expected material " + std::to_string(mat) + ", found " + std::string(values_[0]));
    if (s.ok()) s = Integer(1, "the last element of " + name, &material.type_end);
    if (s.ok() && (material.type_end < 0 || material.type_end > m->element_count)) {
      s = Error("the last element of " + name + ", " + std::to_string(material.type_end) +
                ", is outside 0 to NE = " + std::to_string(m->element_count));
    }
    // Columns 2 and on hold the material values. Each one is named in messages by
    // kMaterialColumnNames.
    for (std::size_t c = 0; c < kMaterialColumns && s.ok(); ++c) {
      s = Real(c + 2, "the " + std::string(kMaterialColumnNames[c].name) + " of " + name, &material.values[c]);
    }
    if (!s.ok()) return s;
    for (std::int32_t e = covered + 1; e <= material.type_end; ++e) {
      m->elements[static_cast<std::size_t>(e - 1)].material = mat;
    }
    covered = std::max(covered, material.type_end);
    m->materials.push_back(material);
  }
  if (m->materials.empty()) return Error("no material lines before " + Quoted(kEnd));
  if (covered != m->element_count) {
    return Error("elements " + std::to_string(covered + 1) + " to " + std::to_string(m->element_count) +
                 " have no material: the material ranges end at element " + std::to_string(covered));
  }
  return Status::Ok();
}

// line_ still holds the end line that MaterialLines stopped on. One blank after the keyword
// separates it from the path, so only that blank is removed; any other leading blanks stay part of
// the path.
Status Reader::Tail(AnalysisModel* m) {
  // The end line names the file's own path, which may hold blanks.
  std::string_view path = std::string_view(line_).substr(kEnd.size());
  if (!path.empty() && path.front() == ' ') path.remove_prefix(1);
  m->own_path = ShownText(TrimRight(path));
  Status s = Next("the date line");
  if (!s.ok()) return s;
  if (!IsDateLine(line_)) {
    return Error("the last line must be the date and time (dd/mm/yyyy   hh:mm:ss), found " + Quoted(line_));
  }
  m->written = std::string(TrimRight(line_));
  // Blank lines after the date line are accepted. Returning the reader's status keeps a read
  // failure that happens there from passing as success.
  while (lines_.Next(&line_)) {
    if (!TrimRight(line_).empty()) return Error("text after the date line: " + Quoted(line_));
  }
  return lines_.status();
}

// The order of these steps is fixed: each one starts on the line after the last one the previous
// step consumed, and a failure skips every later step.
Status Reader::Read(AnalysisModel* m) {
  Status s = Header(m);
  if (s.ok()) s = Counts(m);
  if (s.ok()) s = Nodes(m);
  if (s.ok()) s = Topology(m);
  if (s.ok()) s = Elements(m);
  if (s.ok()) s = Groups(m);
  if (s.ok()) s = MaterialLines(m);
  if (s.ok()) s = Tail(m);
  // A refusal at the last line of a file that ends in the middle of it: the
  // file was cut short, whatever the rest of the line would have been.
  if (!s.ok() && lines_.status().ok() && !lines_.last_line_ended() && s.line() == lines_.line_number()) {
    return Error("the file ends in the middle of line " + std::to_string(lines_.line_number()) +
                 "; it seems to have been cut short");
  }
  return s;
}

}  // namespace

// The model is built in a local object and moved into *model only on success, so a failure leaves
// *model as it was. bad_alloc is caught because counts taken from the file decide the sizes of the
// vectors.
Status ReadAnalysis(LineReader& lines, AnalysisModel* model) {
  AnalysisModel m;
  Status s;
  try {
    s = Reader(lines).Read(&m);
  } catch (const std::bad_alloc&) {
    s = Status::Error(lines.name(), lines.line_number(), "not enough memory for the model");
  }
  if (s.ok()) *model = std::move(m);
  return s;
}

// `name` only labels the text in messages. Line numbers still count from the first line of `text`.
Status ReadAnalysisText(std::string text, const std::string& name, AnalysisModel* model) {
  LineReader lines;
  lines.OpenText(std::move(text), name);
  return ReadAnalysis(lines, model);
}

Status ReadAnalysisFile(const std::string& path, AnalysisModel* model) {
  // An empty path is refused before anything is opened. The path also serves as the name in every
  // message.
  if (path.empty()) return Status::Error("no Analysis geometry file name given");
  LineReader lines;
  Status s = lines.Open(path, path);
  if (!s.ok()) return s;
  return ReadAnalysis(lines, model);
}

}  // namespace kelvara
