#include "model/geom_file.h"

#include <algorithm>
#include <cstring>

#include "model/free_form.h"
#include "writer/number_text.h"

namespace kelvara {
namespace {

constexpr const char* kColumnNames[kMaterialColumns] = {
    "mass density", "elasticity modulus", "tension sigma", "compression sigma", "fifth value", "sixth value"};

void SetLine(GeomContents* c, Field f, int line) { c->line_of[static_cast<std::size_t>(f)] = line; }

// One free-form read of reals and integers into the given targets.
struct Target {
  Field field;
  std::string what;
  float* real;
  std::int32_t* integer;
};

Status ReadGroup(FreeFormReader& reader, const std::string& what, const std::vector<Target>& targets,
                 GeomContents* c) {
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
  if (type >= 0 && type <= MAX_MATERIALS) return Status::Ok();
  return Status::Error(file, line,
                       std::string("the material type of the ") + family + " is " + std::to_string(type) +
                           "; material types run from 1 to 5");
}

// Converts the tokens of one material row (row number and six values).
Status ToRow(const std::vector<Token>& tokens, const std::string& file, GeomContents::Row* row) {
  Status s = TokenToInteger(tokens[0], file, "the material row number", &row->k);
  if (!s.ok()) return s;
  if (row->k < 1 || row->k > MAX_MATERIALS) {
    return Status::Error(file, tokens[0].line,
                         "material row number " + std::to_string(row->k) + " is outside 1 to 5");
  }
  for (int j = 0; j < kMaterialColumns; ++j) {
    const std::string what = "the " + std::string(kColumnNames[j]) + " of material row " + std::to_string(row->k);
    s = TokenToReal(tokens[static_cast<std::size_t>(j) + 1], file, what, &row->values[static_cast<std::size_t>(j)]);
    if (!s.ok()) return s;
  }
  row->line = tokens[0].line;
  return Status::Ok();
}

bool IsWholeRow(const std::vector<Token>& tokens) {
  std::int32_t k = 0;
  float v = 0;
  if (!ParseInteger(tokens[0].text, &k) || k < 1 || k > MAX_MATERIALS) return false;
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
  c.TITLE.Assign(line);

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
                  {{Field::kAreaUpper, "the area of the upper cable", &c.AREA_UPPER, nullptr},
                   {Field::kTypeUpper, "the material type of the upper cable", nullptr, &c.MTYPE_UPPER}},
                  &c);
  }
  if (s.ok()) s = CheckType(file, c.Line(Field::kTypeUpper), "upper cable", c.MTYPE_UPPER);
  if (s.ok()) {
    s = ReadGroup(ff, "the area and material type of the bottom cable",
                  {{Field::kAreaBottom, "the area of the bottom cable", &c.AREA_BOTTOM, nullptr},
                   {Field::kTypeBottom, "the material type of the bottom cable", nullptr, &c.MTYPE_BOTTOM}},
                  &c);
  }
  if (s.ok()) s = CheckType(file, c.Line(Field::kTypeBottom), "bottom cable", c.MTYPE_BOTTOM);
  if (s.ok()) {
    s = ReadGroup(ff, "the area and material type of the hangers",
                  {{Field::kAreaHanger, "the area of the hangers", &c.AREA_HANGER, nullptr},
                   {Field::kTypeHanger, "the material type of the hangers", nullptr, &c.MTYPE_HANGER}},
                  &c);
  }
  if (s.ok()) s = CheckType(file, c.Line(Field::kTypeHanger), "hangers", c.MTYPE_HANGER);
  if (s.ok()) s = ReadGroup(ff, "H0 (pretensioning force)", {{Field::kH0, "H0 (pretensioning force)", &c.H0, nullptr}}, &c);
  if (!s.ok()) return s;

  // The rows the member material types need, then every following line that
  // is a whole material row.
  const std::int32_t needed = std::max({c.MTYPE_UPPER, c.MTYPE_BOTTOM, c.MTYPE_HANGER});
  std::vector<Token> tokens;
  for (int i = 1; i <= needed; ++i) {
    const std::string what = "material row " + std::to_string(i) + " of the " + std::to_string(needed) +
                             " that the member material types need";
    s = ff.Read(1 + kMaterialColumns, what, &tokens, [&](const Token& first) {
      std::int32_t k = 0;
      if (ParseInteger(first.text, &k)) return Status::Ok();
      return Status::Error(file, first.line,
                           "expected " + what + " (a row number and six values), not '" + first.text + "'");
    });
    if (!s.ok()) return s;
    GeomContents::Row row{};
    s = ToRow(tokens, file, &row);
    if (!s.ok()) return s;
    c.rows.push_back(row);
  }
  while (ff.PeekLine(1 + kMaterialColumns, &tokens) && IsWholeRow(tokens)) {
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
  for (const Family& f : {Family{Field::kTypeUpper, "the upper cable uses", c.MTYPE_UPPER},
                          Family{Field::kTypeBottom, "the bottom cable uses", c.MTYPE_BOTTOM},
                          Family{Field::kTypeHanger, "the hangers use", c.MTYPE_HANGER}}) {
    if (f.type < 1) continue;
    const bool held = std::any_of(c.rows.begin(), c.rows.end(), [&](const auto& r) { return r.k == f.type; });
    if (!held) {
      return Status::Error(file, c.Line(f.field),
                           std::string(f.uses) + " material type " + std::to_string(f.type) +
                               ", but the file holds no material row " + std::to_string(f.type));
    }
  }

  UnitName* units[] = {&c.UNIT_LENGTH, &c.UNIT_AREA, &c.UNIT_FORCE};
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
  const std::string path(ps.GEOM_FILE.Trimmed());
  if (path.empty()) return Status::Error("no Geom file name given");
  LineReader reader;
  Status s = reader.Open(path, path);
  if (!s.ok()) return s;
  return ReadGeomContents(reader, out);
}

void StoreUserFields(const GeomContents& c, ParameterSet& ps) {
  ps.TITLE = c.TITLE;
  ps.NM = c.NM;
  ps.FS = c.FS;
  ps.FI = c.FI;
  ps.H = c.H;
  ps.LM = c.LM;
  ps.AREA_UPPER = c.AREA_UPPER;
  ps.MTYPE_UPPER = c.MTYPE_UPPER;
  ps.AREA_BOTTOM = c.AREA_BOTTOM;
  ps.MTYPE_BOTTOM = c.MTYPE_BOTTOM;
  ps.AREA_HANGER = c.AREA_HANGER;
  ps.MTYPE_HANGER = c.MTYPE_HANGER;
  ps.H0 = c.H0;
  ps.UNIT_LENGTH = c.UNIT_LENGTH;
  ps.UNIT_AREA = c.UNIT_AREA;
  ps.UNIT_FORCE = c.UNIT_FORCE;
}

Status READOLDFILE(ParameterSet& ps) {
  GeomContents c;
  Status s = ReadGeomFile(ps, &c);
  if (!s.ok()) return s;
  StoreUserFields(c, ps);
  ps.NMAT = ps.LargestMemberType();
  for (const GeomContents::Row& row : c.rows) {
    ps.Material(row.k) = row.values;
    ps.NMAT = std::max(ps.NMAT, row.k);
  }
  return Status::Ok();
}

std::string GeomFileText(const ParameterSet& ps) {
  static constexpr char kEnd[] = "\r\n";
  static constexpr char kSep[] = "   ";
  std::string out;
  out.append(ps.TITLE.Trimmed()).append(kEnd);
  std::string nm(static_cast<std::size_t>(WIDTH(ps.NM)), ' ');
  IntegerField(ps.NM, WIDTH(ps.NM), nm.data());
  out.append(nm).append(kEnd);
  AppendReal(&out, ps.FS);
  out.append(kSep);
  AppendReal(&out, ps.FI);
  out.append(kSep);
  AppendReal(&out, ps.H);
  out.append(kSep);
  AppendReal(&out, ps.LM);
  out.append(kEnd);
  const std::pair<float, std::int32_t> families[] = {
      {ps.AREA_UPPER, ps.MTYPE_UPPER}, {ps.AREA_BOTTOM, ps.MTYPE_BOTTOM}, {ps.AREA_HANGER, ps.MTYPE_HANGER}};
  for (const auto& [area, type] : families) {
    AppendReal(&out, area);
    out.append(kSep);
    AppendDigit(&out, type);
    out.append(kEnd);
  }
  AppendReal(&out, ps.H0);
  out.append(kEnd);
  for (int k = 1; k <= ps.NMAT && k <= MAX_MATERIALS; ++k) {
    AppendDigit(&out, k);
    out.append("      ");
    for (int j = 0; j < kMaterialColumns; ++j) {
      if (j > 0) out.append(kSep);
      AppendReal(&out, ps.Material(k)[static_cast<std::size_t>(j)]);
    }
    out.append(kEnd);
  }
  for (const UnitName* unit : {&ps.UNIT_LENGTH, &ps.UNIT_AREA, &ps.UNIT_FORCE}) {
    out.append(unit->IsBlank() ? UnitName("?").View() : unit->View()).append(kEnd);
  }
  out.append("END of Geom InputFile").append(kEnd);
  return out;
}

Status WRITEGEOMINPUTFILE(ParameterSet& ps) {
  const std::string path(ps.GEOM_FILE.Trimmed());
  if (path.empty()) return Status::Error("no Geom file name given");
  const std::vector<Refusal> refusals = GeomWriteRefusals(ps, RowsUpTo(ps.NMAT));
  if (!refusals.empty()) return Status::Error("not written: " + refusals.front().message);
  Status s = WriteFileAtomically(path, GeomFileText(ps));
  if (!s.ok()) return s;
  for (UnitName* unit : {&ps.UNIT_LENGTH, &ps.UNIT_AREA, &ps.UNIT_FORCE}) {
    if (unit->IsBlank()) unit->Assign("?");
  }
  return Status::Ok();
}

std::string GeomCreatedMessage(const ParameterSet& ps) {
  std::string_view path = ps.GEOM_FILE.Trimmed();
  return " Created File:" + std::string(path.substr(0, 246));
}

}  // namespace kelvara
