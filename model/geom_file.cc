// SPDX-License-Identifier: MIT
#include "model/geom_file.h"

#include <algorithm>
#include <cstring>

#include "io/free_form.h"
#include "io/text_encoding.h"
#include "number_text/number_text.h"

namespace kelvara {
namespace {

// The recorded line is what c->Line(f) later gives to messages about that field.
void SetLine(GeomContents* c, Field f, int line) { c->line_of[static_cast<std::size_t>(f)] = line; }

// "a", "a and b", "a, b and c".
std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    text += i == 0 ? "" : i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

// The groups a Geom file is read in, in file order: what each is called, and
// the kind of each of its values (true: an integer).
struct GroupShape {
  std::string name;  // "FS, FI, H and LM", for "the line of ..." and "reads as ..."
  // One entry per value; its size is how many values a line must hold to read whole as the group.
  std::vector<bool> integer;
};

const GroupShape& MaterialRowShape() {
  // A row number, an integer, then six reals.
  static const GroupShape shape{"a material row", {true, false, false, false, false, false, false}};
  return shape;
}

const std::vector<GroupShape>& FixedGroupShapes() {
  // In the order ReadContents reads them; ReadGroup indexes this by group number, and the entry
  // after a group is what its start records as next.
  static const std::vector<GroupShape> shapes = {
      {"NM (number of modules)", {true}},
      {"FS, FI, H and LM", {false, false, false, false}},
      {"the area and material type of the upper cable", {false, true}},
      {"the area and material type of the bottom cable", {false, true}},
      {"the area and material type of the hangers", {false, true}},
      {"H0 (pretensioning force)", {false}},
  };
  return shapes;
}

// True when the line holds exactly the values of one read of `shape`, each
// of its kind (a material row's number from 1 to 5).
bool ReadsWholeAs(const std::string& line, const GroupShape& shape) {
  std::vector<std::string_view> values;
  // A line fails when SplitValues fails or the count differs: "2.5 1" does not read whole as "FS,
  // FI, H and LM", which wants four values.
  if (!SplitValues(line, &values) || values.size() != shape.integer.size()) return false;
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::int32_t k = 0;
    float v = 0;
    if (shape.integer[i] ? !ParseInteger(values[i], &k) : ParseReal(values[i], &v) != RealParse::kOk) return false;
    // Compared by address: only the static material row shape puts the 1-to-5 rule on its first
    // value.
    if (&shape == &MaterialRowShape() && i == 0 && (k < 1 || k > kMaxMaterials)) return false;
  }
  return true;
}

// The line a group's read started on.
struct GroupStart {
  const GroupShape* shape;
  const GroupShape* next;  // the item read after it; null when that is no group of values
  int line;
  // The text of that first line, tested again by NameMissingLine.
  std::string text;
};

// A refusal that follows from a missing line: the first group whose line
// reads whole as the item after it, and not as its own, is where a line
// seems to be missing. Otherwise the refusal as it is.
Status NameMissingLine(const std::string& file, const std::vector<GroupStart>& starts, const Status& refusal) {
  // Starts are tried in file order. If the NM line were missing, the read of NM would start on the
  // line of FS, FI, H and LM; that line does not read whole as NM but reads whole as the group
  // after it, so the NM line is named as missing.
  for (const GroupStart& start : starts) {
    // A start with no next item, or whose line reads whole as its own group, is passed over.
    if (start.next == nullptr || ReadsWholeAs(start.text, *start.shape) || !ReadsWholeAs(start.text, *start.next)) {
      continue;
    }
    // The message keeps the refusal as it was read, with its line, so both readings are shown.
    return Status::Error(file, start.line,
                         "the line of " + start.shape->name + " seems to be missing: this line reads as " +
                             start.next->name + "; read as it stands, the file is refused at line " +
                             std::to_string(refusal.line()) + ": " + refusal.what());
  }
  return refusal;
}

// Reads the groups of a Geom file in order, noting where each starts and
// the lines that hold values nothing reads.
class GeomReader {
 public:
  // ff_ reads through the same LineReader, so both share one position in the file.
  GeomReader(LineReader& lines, GeomContents* c) : lines_(lines), ff_(lines), c_(c) {}

  // One free-form read into the given targets. `label` names a target in a
  // note ("FS"); `family` follows the labels there (" of the upper cable").
  struct Target {
    Field field;
    std::string what;
    std::string label;
    float* real;
    std::int32_t* integer;
  };
  // Reads as many values as there are targets through the free-form reader, converts each token
  // into its target and records the token's line for the field. NoteStart runs before the status
  // is checked, so a failed read still leaves its start for NameMissingLine; the last group is
  // followed by the material rows, hence MaterialRowShape as its next.
  Status ReadGroup(std::size_t group, const std::vector<Target>& targets, const std::string& family = "") {
    const std::vector<GroupShape>& shapes = FixedGroupShapes();
    std::vector<Token> tokens;
    Status s = ff_.Read(static_cast<int>(targets.size()), shapes[group].name, &tokens);
    NoteStart(&shapes[group], group + 1 < shapes.size() ? &shapes[group + 1] : &MaterialRowShape());
    if (!s.ok()) return s;
    const std::string& file = lines_.name();
    for (std::size_t i = 0; i < targets.size(); ++i) {
      const Target& t = targets[i];
      s = t.real != nullptr ? TokenToReal(tokens[i], file, t.what, t.real)
                            : TokenToInteger(tokens[i], file, t.what, t.integer);
      if (!s.ok()) return s;
      SetLine(c_, t.field, tokens[i].line);
    }
    std::vector<std::string> labels;
    // Only targets read from the last line of the read are named, as that is the line whose extra
    // values went unread: FS and FI on one line with H and LM on the next give "H and LM".
    for (std::size_t i = 0; i < targets.size(); ++i) {
      if (tokens[i].line == tokens.back().line) labels.push_back(targets[i].label);
    }
    NoteUnread(tokens, Joined(labels) + family);
    return Status::Ok();
  }

  // A material row: the rows the member material types need (`what` names
  // the read, `next_is_row` whether another needed row follows), or, when
  // `what` is empty, a following line if it is a whole material row.
  Status ReadRow(const std::string& what, bool next_is_row, GeomContents::Row* row, bool* read);

  const std::vector<GroupStart>& starts() const { return starts_; }

 private:
  // A read whose first line is not above 0 leaves no start.
  void NoteStart(const GroupShape* shape, const GroupShape* next) {
    if (ff_.first_line() > 0) starts_.push_back({shape, next, ff_.first_line(), ff_.first_text()});
  }

  // A note is made only when values were left on the last line; it keeps the tokens read from that
  // line, the count ignored and whether that line held a comma.
  void NoteUnread(const std::vector<Token>& tokens, const std::string& read_as) {
    if (ff_.unread_values() == 0) return;
    GeomLineNote note;
    note.file = lines_.name();
    note.line = tokens.back().line;
    note.read_as = read_as;
    for (const Token& t : tokens) {
      if (t.line == note.line) note.read.push_back(t.text);
    }
    note.ignored = ff_.unread_values();
    note.comma = ff_.comma_on_last_line();
    c_->notes.push_back(std::move(note));
  }

  LineReader& lines_;
  FreeFormReader ff_;
  GeomContents* c_;
  std::vector<GroupStart> starts_;
};

// 0 passes here; the check that every used type has a row skips types below 1.
Status CheckType(const std::string& file, int line, const char* family, std::int32_t type) {
  if (type >= 0 && type <= kMaxMaterials) return Status::Ok();
  return Status::Error(file, line, TypeOutsideTable(family, type));
}

// Converts the tokens of one material row (row number and six values).
Status ToRow(const std::vector<Token>& tokens, const std::string& file, GeomContents::Row* row) {
  // Expects the row number then kMaterialColumns tokens, as ReadRow asks for; the number need not
  // match the row's place in the file.
  Status s = TokenToInteger(tokens[0], file, "the material row number", &row->k);
  if (!s.ok()) return s;
  if (row->k < 1 || row->k > kMaxMaterials) {
    return Status::Error(file, tokens[0].line, "material row number " + std::to_string(row->k) + " is outside 1 to 5");
  }
  for (int j = 0; j < kMaterialColumns; ++j) {
    const MaterialColumnName& column = kMaterialColumnNames[static_cast<std::size_t>(j)];
    const std::string what = "the " + std::string(column.name) + " of material row " + std::to_string(row->k);
    s = TokenToReal(tokens[static_cast<std::size_t>(j) + 1], file, what, &row->values[static_cast<std::size_t>(j)]);
    if (!s.ok()) return s;
  }
  // The row's line is the line of its row number.
  row->line = tokens[0].line;
  return Status::Ok();
}

// The test of ReadsWholeAs for a material row, made on tokens already peeked.
bool IsWholeRow(const std::vector<Token>& tokens) {
  std::int32_t k = 0;
  float v = 0;
  if (!ParseInteger(tokens[0].text, &k) || k < 1 || k > kMaxMaterials) return false;
  for (std::size_t j = 1; j < tokens.size(); ++j) {
    if (ParseReal(tokens[j].text, &v) != RealParse::kOk) return false;
  }
  return true;
}

Status GeomReader::ReadRow(const std::string& what, bool next_is_row, GeomContents::Row* row, bool* read) {
  const std::string& file = lines_.name();
  std::vector<Token> tokens;
  *read = false;
  // An optional row: when the next line does not hold 1 + kMaterialColumns values, nothing is read
  // and *read stays false, which ends the loop of following rows in ReadContents.
  if (what.empty()) {
    if (!ff_.PeekLine(1 + kMaterialColumns, &tokens)) return Status::Ok();
    if (!IsWholeRow(tokens)) {
      // Seven values but no material row (its number outside 1 to 5, a value
      // no number): the first unit name, which is read next.
      lines_.PushBack();
      return Status::Ok();
    }
  } else {
    // A needed row is read as free form, possibly across lines; the check on its first token
    // refuses a read that starts with no integer, quoting the token, as a unit name where row 2
    // was expected.
    const Status s = ff_.Read(1 + kMaterialColumns, what, &tokens, [&](const Token& first) {
      std::int32_t k = 0;
      if (ParseInteger(first.text, &k)) return Status::Ok();
      return Status::Error(
          file, first.line,
          "expected " + what + " (a row number and six values), not '" + MessageExcerpt(first.text) + '\'');
    });
    // The row after a needed row is another row only when more rows are needed; the last has no
    // next group to name.
    NoteStart(&MaterialRowShape(), next_is_row ? &MaterialRowShape() : nullptr);
    if (!s.ok()) return s;
  }
  const Status s = ToRow(tokens, file, row);
  if (!s.ok()) return s;
  // The note names the read by the number the row holds.
  NoteUnread(tokens, "material row " + std::to_string(row->k));
  *read = true;
  return Status::Ok();
}

// AppendValueText returns the count of characters it wrote into text.
void AppendReal(std::string* out, float x) {
  char text[kNumberTextLength];
  out->append(text, AppendValueText(x, text));
}

void AppendDigit(std::string* out, std::int32_t value) {
  char field[1];
  IntegerField(value, 1, field);
  out->push_back(field[0]);
}

// The reading of ReadGeomContents, before a refusal is looked at again.
Status ReadContents(LineReader& reader, GeomReader& groups, GeomContents& c) {
  const std::string& file = reader.name();
  std::string line;
  // The first line is the title; a read fault is passed on, and a file with no line at all is
  // refused.
  if (!reader.Next(&line)) {
    if (!reader.status().ok()) return reader.status();
    return Status::Error(file, 0, "the file is empty");
  }
  c.title.Assign(line);

  // Each group is read only when all before it succeeded, so the first refusal stops the reading.
  Status s = groups.ReadGroup(0, {{Field::kNM, "NM (number of modules)", "NM", nullptr, &c.NM}});
  if (s.ok()) {
    s = groups.ReadGroup(1, {{Field::kFS, "FS (sag of the upper cable)", "FS", &c.FS, nullptr},
                             {Field::kFI, "FI (rise of the bottom cable)", "FI", &c.FI, nullptr},
                             {Field::kH, "H (truss height)", "H", &c.H, nullptr},
                             {Field::kLM, "LM (module length)", "LM", &c.LM, nullptr}});
  }
  if (s.ok()) {
    s = groups.ReadGroup(2,
                         {{Field::kAreaUpper, "the area of the upper cable", "the area", &c.area_upper, nullptr},
                          {Field::kTypeUpper, "the material type of the upper cable", "the material type", nullptr,
                           &c.material_type_upper}},
                         " of the upper cable");
  }
  // A type is checked right after its group, so it is refused at its own line before later groups
  // are read.
  if (s.ok()) s = CheckType(file, c.Line(Field::kTypeUpper), "upper cable", c.material_type_upper);
  if (s.ok()) {
    s = groups.ReadGroup(3,
                         {{Field::kAreaBottom, "the area of the bottom cable", "the area", &c.area_bottom, nullptr},
                          {Field::kTypeBottom, "the material type of the bottom cable", "the material type", nullptr,
                           &c.material_type_bottom}},
                         " of the bottom cable");
  }
  if (s.ok()) s = CheckType(file, c.Line(Field::kTypeBottom), "bottom cable", c.material_type_bottom);
  if (s.ok()) {
    s = groups.ReadGroup(4,
                         {{Field::kAreaHanger, "the area of the hangers", "the area", &c.area_hanger, nullptr},
                          {Field::kTypeHanger, "the material type of the hangers", "the material type", nullptr,
                           &c.material_type_hanger}},
                         " of the hangers");
  }
  if (s.ok()) s = CheckType(file, c.Line(Field::kTypeHanger), "hangers", c.material_type_hanger);
  if (s.ok()) s = groups.ReadGroup(5, {{Field::kH0, "H0 (pretensioning force)", "H0", &c.H0, nullptr}});
  if (!s.ok()) return s;

  // The rows the member material types need, then every following line that
  // is a whole material row.
  const std::int32_t needed = std::max({c.material_type_upper, c.material_type_bottom, c.material_type_hanger});
  // Types 2, 1 and 0 give needed 2: two rows are required; types all 0 require none. Rows keep the
  // numbers they hold, in any order.
  for (int i = 1; i <= needed; ++i) {
    const std::string what = "material row " + std::to_string(i) + " of the " + std::to_string(needed) +
                             " that the member material types need";
    GeomContents::Row row{};
    bool read = false;
    s = groups.ReadRow(what, i < needed, &row, &read);
    if (!s.ok()) return s;
    c.rows.push_back(row);
  }
  // Optional rows are read until ReadRow reports that none was read.
  for (bool read = true; read;) {
    GeomContents::Row row{};
    s = groups.ReadRow("", false, &row, &read);
    if (!s.ok()) return s;
    if (read) c.rows.push_back(row);
  }
  // PeekLine may have stopped on a fault rather than on a unit line.
  if (!reader.status().ok()) return reader.status();
  // The materials field points at the first row read.
  if (!c.rows.empty()) SetLine(&c, Field::kMaterials, c.rows.front().line);

  struct Family {
    Field field;
    const char* uses;
    std::int32_t type;
  };
  // Each family of type 1 or above must find a row of that number among all rows read, required or
  // following; type 0 needs none.
  for (const Family& f : {Family{Field::kTypeUpper, "the upper cable uses", c.material_type_upper},
                          Family{Field::kTypeBottom, "the bottom cable uses", c.material_type_bottom},
                          Family{Field::kTypeHanger, "the hangers use", c.material_type_hanger}}) {
    if (f.type < 1) continue;
    const bool held = std::any_of(c.rows.begin(), c.rows.end(), [&](const auto& r) { return r.k == f.type; });
    if (!held) {
      return Status::Error(file, c.Line(f.field),
                           std::string(f.uses) + " material type " + std::to_string(f.type) +
                               ", but the file holds no material row " + std::to_string(f.type));
    }
  }

  // After the rows, three lines in order: the length, area and force unit names, one line each.
  UnitName* units[] = {&c.unit_length, &c.unit_area, &c.unit_force};
  for (UnitName* unit : units) {
    if (!reader.Next(&line)) {
      if (!reader.status().ok()) return reader.status();
      return Status::Error(file, reader.line_number(),
                           "the file ends before the unit names (length, area and force, a line each)");
    }
    unit->Assign(line);
  }
  return Status::Ok();
}

}  // namespace

// Reads into a local GeomContents and moves it out only on success, so *out is untouched on
// failure.
Status ReadGeomContents(LineReader& reader, GeomContents* out) {
  GeomContents c;
  GeomReader groups(reader, &c);
  const Status s = ReadContents(reader, groups, c);
  if (!s.ok()) {
    // A fault of the file itself (unreadable, a NUL byte) is no missing line.
    if (!reader.status().ok()) return s;
    return NameMissingLine(reader.name(), groups.starts(), s);
  }
  *out = std::move(c);
  return Status::Ok();
}

// The trimmed path also names the file in messages.
Status ReadGeomFile(const ParameterSet& ps, GeomContents* out) {
  const std::string path(ps.geom_file.Trimmed());
  if (path.empty()) return Status::Error("no Geom file name given");
  LineReader reader;
  Status s = reader.Open(path, path);
  if (!s.ok()) return s;
  return ReadGeomContents(reader, out);
}

// Copies the read fields only; the material table and the derived fields are left to the caller.
void StoreUserFields(const GeomContents& c, ParameterSet& ps) {
  ps.title = c.title;
  ps.NM = c.NM;
  ps.FS = c.FS;
  ps.FI = c.FI;
  ps.H = c.H;
  ps.LM = c.LM;
  ps.area_upper = c.area_upper;
  ps.material_type_upper = c.material_type_upper;
  ps.area_bottom = c.area_bottom;
  ps.material_type_bottom = c.material_type_bottom;
  ps.area_hanger = c.area_hanger;
  ps.material_type_hanger = c.material_type_hanger;
  ps.H0 = c.H0;
  ps.unit_length = c.unit_length;
  ps.unit_area = c.unit_area;
  ps.unit_force = c.unit_force;
}

// material_rows starts at the largest member type and grows to the largest row number read;
// rows_read gets bit k - 1 for each row k, so rows 1 and 3 give 5. A repeated row number keeps the
// values of its last occurrence, and rows absent from the file keep their values.
Status LoadGeomFile(ParameterSet& ps, unsigned* rows_read, std::vector<GeomLineNote>* notes) {
  GeomContents c;
  Status s = ReadGeomFile(ps, &c);
  if (!s.ok()) return s;
  if (notes != nullptr) *notes = c.notes;
  StoreUserFields(c, ps);
  ps.material_rows = ps.LargestMemberType();
  if (rows_read != nullptr) *rows_read = 0;
  for (const GeomContents::Row& row : c.rows) {
    ps.Material(row.k) = row.values;
    ps.material_rows = std::max(ps.material_rows, row.k);
    if (rows_read != nullptr) *rows_read |= 1u << (row.k - 1);
  }
  return Status::Ok();
}

std::string GeomFileText(const ParameterSet& ps) {
  // CRLF line ends and three spaces between the values of a line.
  static constexpr char kEnd[] = "\r\n";
  static constexpr char kSep[] = "   ";
  std::string out;
  out.append(ps.title.Trimmed()).append(kEnd);
  // NM is written in a field FieldWidth(NM) characters wide.
  std::string nm(static_cast<std::size_t>(FieldWidth(ps.NM)), ' ');
  IntegerField(ps.NM, FieldWidth(ps.NM), nm.data());
  out.append(nm).append(kEnd);
  AppendReal(&out, ps.FS);
  out.append(kSep);
  AppendReal(&out, ps.FI);
  out.append(kSep);
  AppendReal(&out, ps.H);
  out.append(kSep);
  AppendReal(&out, ps.LM);
  out.append(kEnd);
  const std::pair<float, std::int32_t> families[] = {{ps.area_upper, ps.material_type_upper},
                                                     {ps.area_bottom, ps.material_type_bottom},
                                                     {ps.area_hanger, ps.material_type_hanger}};
  for (const auto& [area, type] : families) {
    AppendReal(&out, area);
    out.append(kSep);
    AppendDigit(&out, type);
    out.append(kEnd);
  }
  AppendReal(&out, ps.H0);
  out.append(kEnd);
  // Rows 1 to material_rows, at most 5; each starts with its number and six spaces.
  for (int k = 1; k <= ps.material_rows && k <= kMaxMaterials; ++k) {
    AppendDigit(&out, k);
    out.append("      ");
    for (int j = 0; j < kMaterialColumns; ++j) {
      if (j > 0) out.append(kSep);
      AppendReal(&out, ps.Material(k)[static_cast<std::size_t>(j)]);
    }
    out.append(kEnd);
  }
  for (const UnitName* unit : {&ps.unit_length, &ps.unit_area, &ps.unit_force}) {
    // A blank unit name is written as "?".
    out.append(unit->IsBlank() ? UnitName("?").View() : unit->View()).append(kEnd);
  }
  // ReadContents stops after the three unit lines and does not read this line.
  out.append("END of Geom InputFile").append(kEnd);
  return out;
}

Status SaveGeomFile(ParameterSet& ps) {
  const std::string path(ps.geom_file.Trimmed());
  if (path.empty()) return Status::Error("no Geom file name given");
  // The refusals are checked before the disk is touched; only the first is reported.
  const std::vector<Refusal> refusals = GeomWriteRefusals(ps, RowsUpTo(ps.material_rows));
  if (!refusals.empty()) return Status::Error("not written: " + refusals.front().message);
  Status s = WriteFileAtomically(path, GeomFileText(ps));
  if (!s.ok()) return s;
  // After a successful write, blank unit names become "?", so the set matches the file just
  // written.
  for (UnitName* unit : {&ps.unit_length, &ps.unit_area, &ps.unit_force}) {
    if (unit->IsBlank()) unit->Assign("?");
  }
  return Status::Ok();
}

std::string GeomCreatedMessage(const ParameterSet& ps) {
  std::string_view path = ps.geom_file.Trimmed();
  // At most the first 246 characters of the path are shown.
  return " Created File:" + std::string(path.substr(0, 246));
}

}  // namespace kelvara
