// SPDX-License-Identifier: MIT
#include "model/geom_file.h"

#include <algorithm>
#include <cstring>

#include "io/free_form.h"
#include "io/text_encoding.h"
#include "number_text/number_text.h"

namespace kelvara {
namespace {

void SetLine(GeomContents* c, Field f, int line) { c->line_of[static_cast<std::size_t>(f)] = line; }

// One free-form read of reals and integers into the given targets.
struct Target {
  Field field;
  std::string what;
  float* real;
  std::int32_t* integer;
};

Status ReadGroup(FreeFormReader& reader, const std::string& what, const std::vector<Target>& targets, GeomContents* c) {
  std::vector<Token> tokens;
  Status s = reader.Read(static_cast<int>(targets.size()), what, &tokens);
  if (!s.ok()) return s;
  const std::string& file = reader.lines().name();
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const Target& t = targets[i];
    s = t.real != nullptr ? TokenToReal(tokens[i], file, t.what, t.real)
                          : TokenToInteger(tokens[i], file, t.what, t.integer);
    if (!s.ok()) return s;
    SetLine(c, t.field, tokens[i].line);
  }
  return Status::Ok();
}

Status CheckType(const std::string& file, int line, const char* family, std::int32_t type) {
  if (type >= 0 && type <= kMaxMaterials) return Status::Ok();
  return Status::Error(file, line, TypeOutsideTable(family, type));
}

// Converts the tokens of one material row (row number and six values).
Status ToRow(const std::vector<Token>& tokens, const std::string& file, GeomContents::Row* row) {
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
  row->line = tokens[0].line;
  return Status::Ok();
}

bool IsWholeRow(const std::vector<Token>& tokens) {
  std::int32_t k = 0;
  float v = 0;
  if (!ParseInteger(tokens[0].text, &k) || k < 1 || k > kMaxMaterials) return false;
  for (std::size_t j = 1; j < tokens.size(); ++j) {
    if (ParseReal(tokens[j].text, &v) != RealParse::kOk) return false;
  }
  return true;
}

void AppendReal(std::string* out, float x) {
  char text[kNumberTextLength];
  out->append(text, AppendValueText(x, text));
}

void AppendDigit(std::string* out, std::int32_t value) {
  char field[1];
  IntegerField(value, 1, field);
  out->push_back(field[0]);
}

}  // namespace

Status ReadGeomContents(LineReader& reader, GeomContents* out) {
  GeomContents c;
  const std::string& file = reader.name();
  std::string line;
  if (!reader.Next(&line)) {
    if (!reader.status().ok()) return reader.status();
    return Status::Error(file, 0, "the file is empty");
  }
  c.title.Assign(line);

  FreeFormReader ff(reader);
  Status s = ReadGroup(ff, "NM (number of modules)", {{Field::kNM, "NM (number of modules)", nullptr, &c.NM}}, &c);
  if (s.ok()) {
    s = ReadGroup(ff, "FS, FI, H and LM",
                  {{Field::kFS, "FS (sag of the upper cable)", &c.FS, nullptr},
                   {Field::kFI, "FI (rise of the bottom cable)", &c.FI, nullptr},
                   {Field::kH, "H (truss height)", &c.H, nullptr},
                   {Field::kLM, "LM (module length)", &c.LM, nullptr}},
                  &c);
  }
  if (s.ok()) {
    s = ReadGroup(ff, "the area and material type of the upper cable",
                  {{Field::kAreaUpper, "the area of the upper cable", &c.area_upper, nullptr},
                   {Field::kTypeUpper, "the material type of the upper cable", nullptr, &c.material_type_upper}},
                  &c);
  }
  if (s.ok()) s = CheckType(file, c.Line(Field::kTypeUpper), "upper cable", c.material_type_upper);
  if (s.ok()) {
    s = ReadGroup(ff, "the area and material type of the bottom cable",
                  {{Field::kAreaBottom, "the area of the bottom cable", &c.area_bottom, nullptr},
                   {Field::kTypeBottom, "the material type of the bottom cable", nullptr, &c.material_type_bottom}},
                  &c);
  }
  if (s.ok()) s = CheckType(file, c.Line(Field::kTypeBottom), "bottom cable", c.material_type_bottom);
  if (s.ok()) {
    s = ReadGroup(ff, "the area and material type of the hangers",
                  {{Field::kAreaHanger, "the area of the hangers", &c.area_hanger, nullptr},
                   {Field::kTypeHanger, "the material type of the hangers", nullptr, &c.material_type_hanger}},
                  &c);
  }
  if (s.ok()) s = CheckType(file, c.Line(Field::kTypeHanger), "hangers", c.material_type_hanger);
  if (s.ok())
    s = ReadGroup(ff, "H0 (pretensioning force)", {{Field::kH0, "H0 (pretensioning force)", &c.H0, nullptr}}, &c);
  if (!s.ok()) return s;

  // The rows the member material types need, then every following line that
  // is a whole material row.
  const std::int32_t needed = std::max({c.material_type_upper, c.material_type_bottom, c.material_type_hanger});
  std::vector<Token> tokens;
  for (int i = 1; i <= needed; ++i) {
    const std::string what = "material row " + std::to_string(i) + " of the " + std::to_string(needed) +
                             " that the member material types need";
    s = ff.Read(1 + kMaterialColumns, what, &tokens, [&](const Token& first) {
      std::int32_t k = 0;
      if (ParseInteger(first.text, &k)) return Status::Ok();
      return Status::Error(
          file, first.line,
          "expected " + what + " (a row number and six values), not '" + MessageExcerpt(first.text) + '\'');
    });
    if (!s.ok()) return s;
    GeomContents::Row row{};
    s = ToRow(tokens, file, &row);
    if (!s.ok()) return s;
    c.rows.push_back(row);
  }
  while (ff.PeekLine(1 + kMaterialColumns, &tokens)) {
    if (!IsWholeRow(tokens)) {
      // Seven values but no material row (its number outside 1 to 5, a value
      // no number): the first unit name, which is read next.
      reader.PushBack();
      break;
    }
    GeomContents::Row row{};
    s = ToRow(tokens, file, &row);
    if (!s.ok()) return s;
    c.rows.push_back(row);
  }
  // PeekLine may have stopped on a fault rather than on a unit line.
  if (!reader.status().ok()) return reader.status();
  if (!c.rows.empty()) SetLine(&c, Field::kMaterials, c.rows.front().line);

  struct Family {
    Field field;
    const char* uses;
    std::int32_t type;
  };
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

  UnitName* units[] = {&c.unit_length, &c.unit_area, &c.unit_force};
  for (UnitName* unit : units) {
    if (!reader.Next(&line)) {
      if (!reader.status().ok()) return reader.status();
      return Status::Error(file, reader.line_number(),
                           "the file ends before the unit names (length, area and force, a line each)");
    }
    unit->Assign(line);
  }
  *out = std::move(c);
  return Status::Ok();
}

Status ReadGeomFile(const ParameterSet& ps, GeomContents* out) {
  const std::string path(ps.geom_file.Trimmed());
  if (path.empty()) return Status::Error("no Geom file name given");
  LineReader reader;
  Status s = reader.Open(path, path);
  if (!s.ok()) return s;
  return ReadGeomContents(reader, out);
}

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

Status LoadGeomFile(ParameterSet& ps, unsigned* rows_read) {
  GeomContents c;
  Status s = ReadGeomFile(ps, &c);
  if (!s.ok()) return s;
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
  static constexpr char kEnd[] = "\r\n";
  static constexpr char kSep[] = "   ";
  std::string out;
  out.append(ps.title.Trimmed()).append(kEnd);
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
    out.append(unit->IsBlank() ? UnitName("?").View() : unit->View()).append(kEnd);
  }
  out.append("END of Geom InputFile").append(kEnd);
  return out;
}

Status SaveGeomFile(ParameterSet& ps) {
  const std::string path(ps.geom_file.Trimmed());
  if (path.empty()) return Status::Error("no Geom file name given");
  const std::vector<Refusal> refusals = GeomWriteRefusals(ps, RowsUpTo(ps.material_rows));
  if (!refusals.empty()) return Status::Error("not written: " + refusals.front().message);
  Status s = WriteFileAtomically(path, GeomFileText(ps));
  if (!s.ok()) return s;
  for (UnitName* unit : {&ps.unit_length, &ps.unit_area, &ps.unit_force}) {
    if (unit->IsBlank()) unit->Assign("?");
  }
  return Status::Ok();
}

std::string GeomCreatedMessage(const ParameterSet& ps) {
  std::string_view path = ps.geom_file.Trimmed();
  return " Created File:" + std::string(path.substr(0, 246));
}

}  // namespace kelvara
