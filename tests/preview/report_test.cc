// SPDX-License-Identifier: MIT
// The PDF report, read back by readers we did not write: pdftotext and
// pdfinfo (poppler-utils) and qpdf. Every number of the drawing, the
// appendix rows against the Analysis geometry file itself, the page
// numbers, the SHA-256 against sha256sum, the inputs, the options. The
// layout itself is tested in the core (report_layout_test.cc).
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "analysis_file/analysis_reader.h"
#include "io/files.h"
#include "model/geom_file.h"
#include "number_text/figure_text.h"
#include "qt_app.h"
#include "tests/warning_cases.h"
#include "truss_files.h"

namespace kelvara {
namespace {

struct ProgramRun {
  int exit_code = -1;
  std::string out;
  std::string err;  // the program's own lines
};

ProgramRun RunProgram(const QString& program, const QStringList& args) {
  testing::App();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(program, args);
  ProgramRun run;
  if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit) return run;
  run.exit_code = process.exitCode();
  run.out = process.readAllStandardOutput().toStdString();
  for (const QString& line : QString::fromLocal8Bit(process.readAllStandardError()).split('\n')) {
    if (line.startsWith("kelvara-preview: ")) run.err += line.toStdString() + "\n";
  }
  return run;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The report of `input` as `pdf`, with more arguments.
ProgramRun Report(const std::string& input, const std::string& pdf, QStringList more = {}) {
  return RunProgram(KELVARA_PREVIEW, QStringList{Q(input), "--export", Q(pdf)} + more);
}

int PageCount(const std::string& pdf) {
  const ProgramRun info = RunProgram("pdfinfo", {Q(pdf)});
  static const QRegularExpression pages("Pages: *([0-9]+)");
  return pages.match(Q(info.out)).captured(1).toInt();
}

// The text of pages first..last (all when 0), laid out as on the page.
std::string PdfText(const std::string& pdf, int first = 0, int last = 0) {
  QStringList args = {"-layout"};
  if (first > 0) args << "-f" << QString::number(first) << "-l" << QString::number(last);
  const ProgramRun run = RunProgram("pdftotext", args << Q(pdf) << "-");
  EXPECT_EQ(run.exit_code, 0) << "pdftotext (poppler-utils) must be installed";
  return run.out;
}

// The text with each run of blanks, line ends and page breaks one blank:
// sentences that wrap, and table rows, read as words in order.
std::string Words(const std::string& text) { return Q(text).simplified().toStdString(); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \f");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The pages qpdf finds sound.
void ExpectSoundPdf(const std::string& pdf) {
  const ProgramRun check = RunProgram("qpdf", {"--check", Q(pdf)});
  EXPECT_EQ(check.exit_code, 0) << check.out;
  EXPECT_NE(check.out.find("No syntax or stream encoding errors found"), std::string::npos) << check.out;
}

// What the drawing says: how often each whole number stands as a word on
// the drawing's pages, between the first strip caption and the heading
// "Element groups", captions, legend and page foot aside.
std::map<int, int> DrawingNumbers(const std::string& pdf) {
  std::map<int, int> count;
  bool in_drawing = false;
  static const QRegularExpression number("^[0-9]+$");
  for (const std::string& raw : Lines(PdfText(pdf))) {
    const std::string line = Trim(raw);
    if (line.rfind("Strip ", 0) == 0 || line.rfind("Stations ", 0) == 0) {
      in_drawing = true;
      continue;
    }
    if (line == "Element groups") break;
    if (!in_drawing || line.rfind("Page ", 0) == 0 || line.find("Upper cable") != std::string::npos ||
        line.find(" \u2013 ") != std::string::npos) {
      continue;
    }
    for (const QString& word : Q(line).split(' ', Qt::SkipEmptyParts)) {
      if (number.match(word).hasMatch()) ++count[word.toInt()];
    }
  }
  return count;
}

// A word as pdftotext -bbox places it: its box in points from the page's
// top left corner, measured by poppler's own metrics of the fonts.
struct PlacedWord {
  int page = 0;  // from 1
  double page_width = 0, page_height = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::string text;
};

std::vector<PlacedWord> PdfWordBoxes(const std::string& pdf) {
  const ProgramRun run = RunProgram("pdftotext", {"-bbox", Q(pdf), "-"});
  EXPECT_EQ(run.exit_code, 0) << "pdftotext (poppler-utils) must be installed";
  static const QRegularExpression page(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
  static const QRegularExpression word(
      R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
  std::vector<PlacedWord> words;
  PlacedWord at;
  for (const QString& line : Q(run.out).split('\n')) {
    if (const auto p = page.match(line); p.hasMatch()) {
      ++at.page;
      at.page_width = p.captured(1).toDouble();
      at.page_height = p.captured(2).toDouble();
    } else if (const auto w = word.match(line); w.hasMatch()) {
      PlacedWord placed = at;
      placed.x0 = w.captured(1).toDouble();
      placed.y0 = w.captured(2).toDouble();
      placed.x1 = w.captured(3).toDouble();
      placed.y1 = w.captured(4).toDouble();
      placed.text = w.captured(5).toStdString();
      words.push_back(placed);
    }
  }
  return words;
}

// Every word between the side margins (15 mm), as a reader measures it, and
// every page number ("Page k of n") ending at the right margin.
void ExpectWordsInsideTheMargins(const std::string& pdf) {
  constexpr double kMargin = 42.52, kSlack = 0.02;
  const std::vector<PlacedWord> words = PdfWordBoxes(pdf);
  ASSERT_FALSE(words.empty());
  int page_numbers = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const PlacedWord& w = words[i];
    EXPECT_GE(w.x0, kMargin - kSlack) << "page " << w.page << ": '" << w.text << "' in the left margin";
    EXPECT_LE(w.x1, w.page_width - kMargin + kSlack) << "page " << w.page << ": '" << w.text << "' in the right margin";
    if (w.text == "Page" && i + 3 < words.size() && words[i + 2].text == "of" && words[i + 3].page == w.page) {
      ++page_numbers;
      EXPECT_NEAR(words[i + 3].x1, w.page_width - kMargin, kSlack) << "page " << w.page << "'s number";
    }
  }
  EXPECT_EQ(page_numbers, words.back().page);
}

// A figure as the report shows it, read back: its digit groups are joined
// by no-break spaces, which pdftotext gives as blanks.
double Figure(std::string text) {
  for (std::size_t at = text.find("\xC2\xA0"); at != std::string::npos; at = text.find("\xC2\xA0", at)) {
    text.erase(at, 2);
  }
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  std::size_t used = 0;
  const double value = std::stod(text, &used);
  EXPECT_EQ(used, text.size()) << text;
  return value;
}

// A line's words split at ASCII blanks only, so that a figure's digit groups
// stay one word.
std::vector<std::string> Fields(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> fields;
  for (std::string f; in >> f;) fields.push_back(f);
  return fields;
}

// A table row as pdftotext -layout lays it out, split into its cells at
// runs of two blanks or more, so that a figure's digit groups and a
// family's name stay one cell.
std::vector<std::string> Columns(const std::string& line) {
  std::vector<std::string> cells;
  for (const QString& cell : Q(line).split(QRegularExpression("\\s{2,}"), Qt::SkipEmptyParts)) {
    if (!cell.trimmed().isEmpty()) cells.push_back(cell.trimmed().toStdString());
  }
  return cells;
}

// The rows of the summary's totals table as pdftotext lays them out: the
// group's name, then its elements, length and mass; the Total row last.
std::vector<std::vector<std::string>> TotalsRows(const std::string& layout_text) {
  std::vector<std::vector<std::string>> rows;
  bool inside = false;
  for (const std::string& line : Lines(layout_text)) {
    const std::string words = Words(line);
    if (words.rfind("Group Elements Length", 0) == 0) {
      inside = true;
      continue;
    }
    if (!inside || words.empty()) continue;
    const std::vector<std::string> row = Columns(line);
    if (row.size() < 4) break;
    std::string name = row[0];
    for (std::size_t k = 1; k + 3 < row.size(); ++k) name += " " + row[k];
    rows.push_back({name, row[row.size() - 3], row[row.size() - 2], row[row.size() - 1]});
    if (name == "Total") break;
  }
  return rows;
}

std::string Sha256Sum(const std::string& path) {
  const ProgramRun run = RunProgram("sha256sum", {Q(path)});
  return run.out.substr(0, 64);
}

// The examples, the fixtures and the long trusses: every node and element
// number in the drawing, every page numbered, the file's SHA-256, nothing
// left out, and a document qpdf finds sound.
TEST(ReportPdfTest, ShowsEveryNumberAndNamesTheFileExactly) {
  const std::string folder = testing::TempFolder();
  std::vector<std::string> inputs = {testing::WriteAnalysisFile(testing::DeckTruss(40), folder, "m40"),
                                     testing::WriteAnalysisFile(testing::DeckTruss(400), folder, "m400"),
                                     std::string(KELVARA_FIXTURES) + "/central.dat",
                                     std::string(KELVARA_FIXTURES) + "/test_truss.dat"};
  for (const char* example : {"deck", "central"}) {
    ParameterSet ps;
    ASSERT_TRUE(ps.geom_file.TryAssign(std::string(KELVARA_EXAMPLES) + "/" + example + ".geo"));
    ASSERT_TRUE(LoadGeomFile(ps).ok());
    inputs.push_back(testing::WriteAnalysisFile(ps, folder, example));
  }
  for (const std::string& dat : inputs) {
    SCOPED_TRACE(dat);
    AnalysisModel m;
    ASSERT_TRUE(ReadAnalysisFile(dat, &m).ok());
    const std::string pdf = folder + "/report.pdf";
    const ProgramRun run = Report(dat, pdf);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");  // nothing left out
    ExpectSoundPdf(pdf);

    const std::map<int, int> numbers = DrawingNumbers(pdf);
    // Each number from 1 to NN stands for a node, each from 1 to NE for an
    // element: a word as often as it names one (more where a strip repeats
    // the station of the one before).
    const int most = std::max(m.node_count, m.element_count);
    for (int n = 1; n <= most; ++n) {
      const int wanted = (n <= m.node_count ? 1 : 0) + (n <= m.element_count ? 1 : 0);
      const auto found = numbers.find(n);
      EXPECT_GE(found == numbers.end() ? 0 : found->second, wanted) << "number " << n;
    }

    const int pages = PageCount(pdf);
    ASSERT_GT(pages, 0);
    for (int k = 1; k <= pages; ++k) {
      const std::vector<std::string> lines = Lines(PdfText(pdf, k, k));
      std::string foot;
      for (const std::string& line : lines) {
        if (!Trim(line).empty()) foot = line;
      }
      EXPECT_NE(foot.find("Page " + std::to_string(k) + " of " + std::to_string(pages)), std::string::npos)
          << "page " << k << ": " << foot;
    }
    EXPECT_NE(PdfText(pdf, 1, 1).find("SHA-256 of the Analysis geometry file: " + Sha256Sum(dat)), std::string::npos);
    ExpectWordsInsideTheMargins(pdf);

    // The totals: a row a group, and the Total row with their sums.
    const std::vector<std::vector<std::string>> totals = TotalsRows(PdfText(pdf));
    ASSERT_EQ(totals.size(), m.groups.size() + 1);
    ASSERT_EQ(totals.back()[0], "Total");
    long elements = 0;
    double length = 0, mass = 0;
    for (std::size_t g = 0; g < m.groups.size(); ++g) {
      elements += std::stol(totals[g][1]);
      length += Figure(totals[g][2]);
      mass += Figure(totals[g][3]);
    }
    EXPECT_EQ(std::stol(totals.back()[1]), m.element_count);
    EXPECT_EQ(elements, m.element_count);
    // Each figure rounded to 4 digits: the sum of the rounded rows within
    // their rounding.
    EXPECT_NEAR(Figure(totals.back()[2]), length, length * 1e-3);
    EXPECT_NEAR(Figure(totals.back()[3]), mass, mass * 1e-3);
  }
}

// An Analysis geometry file read here on its own, section by section, each
// line as its fields.
struct DatFile {
  std::vector<std::vector<std::string>> node_lines, topology, group_lines, material_lines;
  std::map<int, std::vector<int>> ends;  // element: the nodes whose topology rows name it
};

DatFile ReadDatFile(const std::string& dat) {
  DatFile file;
  std::vector<std::vector<std::string>>* section = nullptr;
  for (const std::string& line : Lines(testing::FileText(dat))) {
    const std::string l = line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
    if (l == "NOD&Coordonate:")
      section = &file.node_lines;
    else if (l == "NOD&TOPOLOGIE:")
      section = &file.topology;
    else if (l == "ELEMENTE:")
      section = &file.group_lines;
    else if (l == "MATERIALE:")
      section = &file.material_lines;
    else if (l.rfind("END_of_FILE:", 0) == 0)
      section = nullptr;
    else if (section != nullptr)
      section->push_back(Fields(l));
  }
  for (const auto& row : file.topology) {
    for (std::size_t c = 1; c < row.size(); ++c) {
      if (std::stoi(row[c]) != 0) file.ends[std::stoi(row[c])].push_back(std::stoi(row[0]));
    }
  }
  return file;
}

// Element e's axial force, stress and utilisation, from the file's texts
// alone: a cable (group 1 or 2) carries its group's horizontal force over
// the cosine of its slope, a hanger its force; the stress is N / A, the
// utilisation the stress over the tension sigma of its material.
struct ElementFigures {
  int group = 0;  // from 1
  double force = 0, area = 0, stress = 0, sigma = 0, utilisation = 0;
};

ElementFigures FiguresFromTheFile(const DatFile& file, int e) {
  std::vector<int> nodes = file.ends.at(e);
  EXPECT_EQ(nodes.size(), 2u);
  const auto coordinate = [&](int n, int c) { return std::stod(file.node_lines[static_cast<std::size_t>(n - 1)][c]); };
  const double dx = coordinate(nodes[1], 1) - coordinate(nodes[0], 1);
  const double length = std::hypot(dx, coordinate(nodes[1], 2) - coordinate(nodes[0], 2));
  std::size_t g = 0;
  while (std::stoi(file.group_lines[g][1]) < e) ++g;
  std::size_t k = 0;
  while (std::stoi(file.material_lines[k][1]) < e) ++k;
  ElementFigures f;
  f.group = static_cast<int>(g) + 1;
  f.area = std::stod(file.group_lines[g][2]);
  const double force = std::stod(file.group_lines[g][3]);
  f.force = g < 2 ? force * length / std::abs(dx) : force;
  f.stress = f.force / f.area;
  f.sigma = std::stod(file.material_lines[k][4]);
  f.utilisation = f.stress / f.sigma;
  return f;
}

// The appendix against the Analysis geometry file, read here on its own:
// the node lines, each element from the two topology rows naming it, its
// group and material from the group and material lines.
TEST(ReportPdfTest, AppendixRowsMatchTheAnalysisGeometryFile) {
  const std::string folder = testing::TempFolder();
  const std::string dat = testing::WriteAnalysisFile(testing::DeckTruss(40), folder, "m40");
  const std::string pdf = folder + "/m40.pdf";
  ASSERT_EQ(Report(dat, pdf).exit_code, 0);

  // The file, field by field.
  const DatFile file = ReadDatFile(dat);
  const auto& [node_lines, topology, group_lines, material_lines, ends] = file;
  ASSERT_EQ(node_lines.size(), 82u);
  ASSERT_EQ(ends.size(), 119u);

  // The appendix rows as pdftotext lays them out. A table that goes on over
  // a page has its column headings above its first row there too.
  std::map<int, std::vector<std::string>> node_rows, element_rows;
  std::map<int, std::vector<std::string>>* rows = nullptr;
  const std::map<std::map<int, std::vector<std::string>>*, std::string> headings = {
      {&node_rows, "Node x (m) y (m)"},
      {&element_rows, "Element Node 1 Node 2 Family Length (m) Area (m2) Initial force (kN) Material"}};
  int page = 1;
  bool headed = false;  // the table's headings stand above on this page
  std::set<int> pages_with_rows;
  for (const std::string& raw : Lines(PdfText(pdf))) {
    const std::string line = Trim(raw);
    if (raw.find('\f') != std::string::npos) {
      ++page;
      headed = false;
    }
    if (line == "Appendix: nodes") rows = &node_rows;
    if (line == "Appendix: elements") {
      rows = &element_rows;
      headed = false;
    }
    if (rows == nullptr) continue;
    if (Words(line) == headings.at(rows)) headed = true;
    const std::string joined =
        Q(line).replace("Upper cable", "Upper_cable").replace("Bottom cable", "Bottom_cable").toStdString();
    std::istringstream fields(joined);
    std::vector<std::string> row;
    for (std::string f; fields >> f;) row.push_back(f);
    if (row.size() < 3 || row[0].find_first_not_of("0123456789") != std::string::npos) continue;
    (*rows)[std::stoi(row[0])] = row;
    EXPECT_TRUE(headed) << "page " << page << ": row " << row[0] << " without the column headings above it";
    pages_with_rows.insert(page);
  }
  ASSERT_EQ(node_rows.size(), 82u);
  ASSERT_EQ(element_rows.size(), 119u);
  EXPECT_GE(pages_with_rows.size(), 4u);  // both tables go on over a page

  for (const int n : {1, 2, 41, 81, 82}) {
    SCOPED_TRACE("node " + std::to_string(n));
    const std::vector<std::string>& file = node_lines[static_cast<std::size_t>(n - 1)];
    EXPECT_EQ(node_rows[n], (std::vector<std::string>{std::to_string(n), file[1], file[2]}));
  }
  for (const int e : {1, 40, 41, 100, 119}) {
    SCOPED_TRACE("element " + std::to_string(e));
    std::vector<int> nodes = ends.at(e);
    ASSERT_EQ(nodes.size(), 2u);
    std::sort(nodes.begin(), nodes.end());
    const auto coordinate = [&](int n, int c) { return std::stod(node_lines[static_cast<std::size_t>(n - 1)][c]); };
    const double length = std::hypot(coordinate(nodes[1], 1) - coordinate(nodes[0], 1),
                                     coordinate(nodes[1], 2) - coordinate(nodes[0], 2));
    std::size_t g = 0;
    while (std::stoi(group_lines[g][1]) < e) ++g;
    std::size_t k = 0;
    while (std::stoi(material_lines[k][1]) < e) ++k;
    const char* families[] = {"Upper_cable", "Bottom_cable", "Hangers"};
    const std::vector<std::string>& row = element_rows[e];
    ASSERT_EQ(row.size(), 8u) << row.size();
    EXPECT_EQ(row[1], std::to_string(nodes[0]));
    EXPECT_EQ(row[2], std::to_string(nodes[1]));
    EXPECT_EQ(row[3], families[g]);
    EXPECT_NEAR(std::stod(row[4]), length, length * 1e-6);
    EXPECT_EQ(row[5], group_lines[g][2]);
    EXPECT_EQ(row[6], group_lines[g][3]);
    EXPECT_EQ(row[7], std::to_string(k + 1));
  }
}

// A value of a file as the report shows it, as words: 0.2E-02 as 0.002,
// 0.21E+09 as 210 000 000.
std::string Shown(const std::string& file_text) {
  return Words(FigureText(std::stof(file_text)));
}

// The method section states the force model with the deck example's own
// numbers; each family's most utilised element is the one the file's texts
// make it, with its stress and utilisation; outside the appendix no number
// is in the file's notation.
TEST(ReportPdfTest, StatesTheForceModelAndEachFamilysStresses) {
  const std::string folder = testing::TempFolder();
  ParameterSet ps;
  ASSERT_TRUE(ps.geom_file.TryAssign(std::string(KELVARA_EXAMPLES) + "/deck.geo"));
  ASSERT_TRUE(LoadGeomFile(ps).ok());
  const std::string dat = testing::WriteAnalysisFile(ps, folder, "deck");
  const std::string pdf = folder + "/deck.pdf";
  ASSERT_EQ(Report(dat, pdf).exit_code, 0);
  const std::string layout = PdfText(pdf);
  const std::string text = Words(layout);

  const std::size_t method = text.find("Method and assumptions"), drawing = text.find(" Drawing ", method);
  ASSERT_LT(method, drawing) << text;
  const std::string section = text.substr(method, drawing - method);
  for (const std::string& words : {
           std::string("Both cables are quadratic parabolas over the span of NM = 8 modules of LM = 6 m, 48 m. The "
                       "upper cable hangs from supports at the height H = 4 m and sags by FS = 1.5 m; the bottom "
                       "cable is anchored at height 0 and rises by FI = 1.2 m."),
           std::string("H0 is the bottom cable's horizontal force."),
           std::string("Member family Initial force With this model's values Value (kN)"),
           std::string("Upper cable H0 \u00d7 FI / FS, horizontal 100 \u00d7 1.2 / 1.5 80"),
           std::string("Bottom cable H0, horizontal 100 100"),
           std::string("Hangers 8 \u00d7 H0 \u00d7 FI \u00d7 LM / span\u00b2, axial 8 \u00d7 100 \u00d7 1.2 "
                       "\u00d7 6 / 48\u00b2 2.5"),
           std::string("element 1 of the upper cable, 6.036 m long over 6 m, carries 80 \u00d7 6.036 / 6 = 80.48 kN, "
                       "not 80 kN."),
           std::string("Stresses are N / A, in kN/m2;"),
           std::string("The supports (nodes 15 to 18) are pinned"),
           std::string("The self weight is not part of the form"),
       }) {
    EXPECT_NE(section.find(words), std::string::npos) << words << "\nin: " << section;
  }
  EXPECT_NE(text.find("The fifth and sixth values of a material row are carried from the Geom file into the Analysis "
                      "geometry file as they stand; Kelvara uses neither."),
            std::string::npos);
  EXPECT_NE(text.find("Material type Mass density (kg/m3) Elasticity modulus (kN/m2) Tension sigma (kN/m2) "
                      "Compression sigma (kN/m2) Fifth value (unused) Sixth value (unused) 1 7850 210 000 000 "
                      "1 600 000 0 0 0"),
            std::string::npos);
  EXPECT_NE(text.find("Appendix: nodes Coordinates as written in the Analysis geometry file."), std::string::npos);

  // Outside the appendix: no exponent and no final point.
  const std::string body = text.substr(0, text.find("Appendix: nodes"));
  static const QRegularExpression exponent("(^| )-?[0-9]*\\.?[0-9]+[Ee][-+]?[0-9]+([ ,;)]|$)"),
      final_point("(^| )-?[0-9]+\\.( |$)");
  EXPECT_FALSE(exponent.match(Q(body)).hasMatch()) << exponent.match(Q(body)).captured(0).toStdString();
  EXPECT_FALSE(final_point.match(Q(body)).hasMatch()) << final_point.match(Q(body)).captured(0).toStdString();

  // The stresses table: a row a family, as pdftotext lays it out.
  const DatFile file = ReadDatFile(dat);
  std::vector<std::vector<std::string>> rows;
  bool inside = false;
  for (const std::string& line : Lines(layout)) {
    const std::string words = Words(line);
    if (words.rfind("Group Element Axial force (kN) Area (m2) Stress (kN/m2) Tension sigma (kN/m2) Utilisation", 0) ==
        0) {
      inside = true;
    } else if (inside && !words.empty()) {
      rows.push_back(Columns(line));
      if (rows.size() == 3) break;
    }
  }
  ASSERT_EQ(rows.size(), 3u);
  const int elements = static_cast<int>(file.ends.size());
  for (int g = 1; g <= 3; ++g) {
    const std::vector<std::string>& row = rows[static_cast<std::size_t>(g - 1)];
    SCOPED_TRACE(Words(row.front() + " " + row[1]));
    ASSERT_GE(row.size(), 7u);
    const int e = std::stoi(row[row.size() - 6]);
    const ElementFigures want = FiguresFromTheFile(file, e);
    EXPECT_EQ(want.group, g);
    // Shown to 4 significant digits.
    EXPECT_NEAR(Figure(row[row.size() - 5]), want.force, want.force * 5e-4);
    EXPECT_NEAR(Figure(row[row.size() - 4]), want.area, want.area * 5e-4);
    EXPECT_NEAR(Figure(row[row.size() - 3]), want.stress, want.stress * 5e-4);
    EXPECT_NEAR(Figure(row[row.size() - 2]), want.sigma, want.sigma * 5e-4);
    EXPECT_NEAR(Figure(row[row.size() - 1]), want.utilisation, want.utilisation * 5e-4);
    // No element of the family is more utilised.
    for (int other = 1; other <= elements; ++other) {
      const ElementFigures f = FiguresFromTheFile(file, other);
      if (f.group == g) {
        EXPECT_LE(f.utilisation, want.utilisation * (1 + 1e-9)) << "element " << other;
      }
    }
  }
  // Element 1 of the upper cable, worked out in the method, is its most
  // utilised: 80.48 kN over 0.002 m2, 40 240 kN/m2 of 1 600 000.
  ASSERT_EQ(rows[0].size(), 7u);
  EXPECT_EQ(Words(rows[0][1] + " " + rows[0][2] + " " + rows[0][3] + " " + rows[0][4] + " " + rows[0][5] + " " +
                  rows[0][6]),
            "1 80.48 0.002 40 240 1 600 000 0.02515");
}

// The rows of the inputs' tables as words, from a Geom file's text read
// here line by line: each value as the report shows it, under its caption.
std::vector<std::string> InputRowsOfTheGeomFile(const std::string& geom_text) {
  std::vector<std::vector<std::string>> lines;
  for (std::string line : Lines(geom_text)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream in(line);
    std::vector<std::string> fields;
    for (std::string f; in >> f;) fields.push_back(f);
    lines.push_back(fields);
  }
  EXPECT_GE(lines.size(), 12u);
  if (lines.size() < 12) return {};
  // Title, NM, "FS FI H LM", "area type" of each family, H0, the material
  // rows, three unit lines and the end line.
  const std::size_t units = lines.size() - 4;
  const std::string length = " (" + lines[units][0] + ") ";
  std::vector<std::string> rows = {
      "Number of modules NM " + lines[1][0],
      "Module length" + length + "LM " + Shown(lines[2][3]),
      "Sag of the upper cable" + length + "FS " + Shown(lines[2][0]),
      "Rise of the bottom cable" + length + "FI " + Shown(lines[2][1]),
      "Truss height" + length + "H " + Shown(lines[2][2]),
      "Pretensioning force (" + lines[units + 2][0] + ") H0 " + Shown(lines[6][0]),
      "Member family Area (" + lines[units + 1][0] + ") Material type",
      "Upper cable " + Shown(lines[3][0]) + " " + lines[3][1],
      "Bottom cable " + Shown(lines[4][0]) + " " + lines[4][1],
      "Hangers " + Shown(lines[5][0]) + " " + lines[5][1],
  };
  for (std::size_t k = 7; k < units; ++k) {
    std::string row = lines[k][0];
    for (std::size_t f = 1; f < lines[k].size(); ++f) row += " " + Shown(lines[k][f]);
    rows.push_back(row);
  }
  return rows;
}

// Where the inputs come from: the Geom file opened, the one beside the
// Analysis geometry file when it generates the same model, or the file
// itself, saying why. Inputs from a Geom file are its values, each in its
// row: the truss below has no two values alike.
TEST(ReportPdfTest, InputsComeFromTheGeomFileThatGeneratesTheModel) {
  const std::string folder = testing::TempFolder();
  ParameterSet ps = testing::DeckTruss(12);
  ps.H0 = 120;
  ps.material_type_bottom = 2;
  ps.material_type_hanger = 3;
  ps.material_rows = 3;
  for (int k = 1; k <= 3; ++k) {
    const float f = static_cast<float>(k);
    ps.Material(k) = {7850 + f, 2.1e8f + f * 1e6f, 1.6e6f + f * 1e5f, 7e5f + f * 1e4f, 0.25f + f, 0.5f + f};
  }
  const std::string dat = testing::WriteAnalysisFile(ps, folder, "deck");
  const std::string geo = folder + "/deck.geo";
  const std::string geo_sha = Sha256Sum(geo);
  std::string other_geo = testing::FileText(geo);
  other_geo.replace(other_geo.find("1.5   1.2"), 9, "1.6   1.2");  // another sag
  const struct {
    const char* name;
    std::string input;
    std::string geo_text;  // written as deck.geo first; "" removes it
    std::vector<std::string> words;
    std::vector<std::string> absent;
    bool from_geom = false;  // the inputs are the Geom file's
  } cases[] = {
      {"the Analysis geometry file and its Geom file",
       dat,
       testing::FileText(geo),
       {"From the Geom file deck.geo, which generates exactly the model of this report (its SHA-256:", geo_sha,
        "Number of modules", "NM", "Module length (m)", "Sag of the upper cable (m)", "Pretensioning force (kN)",
        "Layout: FS + FI is less than H, so hangers connect the cables over the whole span.", "Member family",
        "Material type", "SHA-256 of the Analysis geometry file: " + Sha256Sum(dat), "Date line: 14/12/2007"},
       {"No Analysis geometry file was read"},
       true},
      {"a Geom file that generates another model",
       dat,
       other_geo,
       {"The Geom file deck.geo beside it generates another model (the node coordinates differ); the figures",
        "Span (m)", "Initial force, Upper cable (kN)"},
       {"Number of modules"}},
      {"no Geom file beside it",
       dat,
       "",
       {"No Geom file deck.geo lies beside it; the figures below are those the Analysis geometry file shows.",
        "Span (m) 72", "Nodes 26", "Initial force, Hangers (kN)"},
       {"Number of modules"}},
      {"the Geom file itself",
       geo,
       testing::FileText(geo),
       {"No Analysis geometry file was read: the model is generated from the Geom file.",
        "SHA-256 of the Geom file: " + geo_sha, "Date line: none (a Geom file has none)", "Number of modules"},
       {"SHA-256 of the Analysis geometry file", "14/12/2007"},
       true},
  };
  const std::string original = testing::FileText(geo);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.geo_text.empty()) {
      std::filesystem::remove(geo);
    } else {
      ASSERT_TRUE(WriteFileAtomically(geo, c.geo_text).ok());
    }
    const std::string pdf = folder + "/r.pdf";
    const ProgramRun run = Report(c.input, pdf);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string text = Words(PdfText(pdf));
    for (const std::string& word : c.words) EXPECT_NE(text.find(word), std::string::npos) << word;
    for (const std::string& word : c.absent) EXPECT_EQ(text.find(word), std::string::npos) << word;
    if (!c.from_geom) continue;
    const std::size_t start = text.find("Inputs From the Geom file"), end = text.find("Method and assumptions");
    ASSERT_LT(start, end);
    const std::string inputs = text.substr(start, end - start);
    const std::vector<std::string> rows = InputRowsOfTheGeomFile(c.geo_text);
    ASSERT_EQ(rows.size(), 13u);
    for (const std::string& row : rows) EXPECT_NE(inputs.find(" " + row + " "), std::string::npos) << row;
  }
}

// The same bytes twice, whichever file; a Latin-1 title read back as it is.
TEST(ReportPdfTest, IsReproducibleAndKeepsALatin1Title) {
  const std::string folder = testing::TempFolder();
  ParameterSet ps = testing::DeckTruss(8);
  ps.title.Assign(
      "Br\xFC"
      "cke \xFC"
      "ber den Fluss");  // Latin-1, as the files hold it
  const std::string dat = testing::WriteAnalysisFile(ps, folder, "fluss");
  for (const std::string& input : {dat, folder + "/fluss.geo"}) {
    SCOPED_TRACE(input);
    ASSERT_EQ(Report(input, folder + "/a.pdf").exit_code, 0);
    ASSERT_EQ(Report(input, folder + "/b.pdf").exit_code, 0);
    EXPECT_EQ(testing::FileText(folder + "/a.pdf"), testing::FileText(folder + "/b.pdf"));
    const std::vector<std::string> lines = Lines(PdfText(folder + "/a.pdf", 1, 1));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(Trim(lines.front()).rfind("Br\u00fccke \u00fcber den Fluss   ", 0), 0u) << lines.front();
    const ProgramRun info = RunProgram("pdfinfo", {Q(folder + "/a.pdf")});
    EXPECT_NE(info.out.find("Title:           Br\u00fccke \u00fcber den Fluss\n"), std::string::npos) << info.out;
  }
  // A report that cannot be written says where and why, once.
  const std::string nowhere = folder + "/no such folder/r.pdf";
  const ProgramRun refused = Report(dat, nowhere);
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err, "kelvara-preview: cannot write " + nowhere + ": No such file or directory\n");
}

// --tables: the first 2000 rows of each table with a sentence on the rest,
// all of them, or no appendix; what is left out is said on standard error.
TEST(ReportPdfTest, TablesOptionCutsOrDropsTheAppendix) {
  const std::string folder = testing::TempFolder();
  const std::string dat =
      testing::WriteAnalysisFile(testing::DeckTruss(1000), folder, "long");  // 2002 nodes, 2999 elements
  const std::string pdf = folder + "/long.pdf";
  const struct {
    const char* tables;  // nullptr: the default
    std::string err;
    std::vector<std::string> words;
    std::vector<std::string> absent;
    bool from_geom = false;  // the inputs are the Geom file's
  } cases[] = {
      {nullptr,
       "kelvara-preview: " + pdf + ": 2 of 2002 node rows left out: --tables all puts them in\n" +
           "kelvara-preview: " + pdf + ": 999 of 2999 element rows left out: --tables all puts them in\n",
       {"Nodes 2001 to 2002 are left out of this table; the option --tables all puts every row in the report.",
        "Elements 2001 to 2999 are left out of this table; the option --tables all puts every row in the report.",
        "Appendix: nodes", "Appendix: elements"},
       {}},
      {"first",
       "kelvara-preview: " + pdf + ": 2 of 2002 node rows left out: --tables all puts them in\n" +
           "kelvara-preview: " + pdf + ": 999 of 2999 element rows left out: --tables all puts them in\n",
       {"Appendix: nodes"},
       {}},
      {"all",
       "",
       {"Appendix: nodes", "Appendix: elements", "2002 0. 0.", "2999 1997 1998 Hangers"},
       {"left out of this table"}},
      {"none", "", {"Geometry warnings"}, {"Appendix"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tables ? c.tables : "(default)");
    QStringList more;
    if (c.tables != nullptr) more << "--tables" << c.tables;
    const ProgramRun run = Report(dat, pdf, more);
    ASSERT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, c.err);
    const std::string text = Words(PdfText(pdf));
    for (const std::string& word : c.words) EXPECT_NE(text.find(word), std::string::npos) << word;
    for (const std::string& word : c.absent) EXPECT_EQ(text.find(word), std::string::npos) << word;
  }

  const std::string small = testing::WriteAnalysisFile(testing::DeckTruss(4), folder, "small");
  const struct {
    QStringList args;
    std::string err;
  } refused[] = {
      {{Q(small), "--export", Q(pdf), "--tables", "some"},
       "kelvara-preview: --tables must be none, first or all, not 'some'\n"},
      {{Q(small), "--export", Q(folder + "/t.svg"), "--tables", "all"},
       "kelvara-preview: --tables applies to the PDF report only\n"},
      {{Q(small), "--tables=none"}, "kelvara-preview: --tables needs --export\n"},
  };
  std::filesystem::remove(pdf);
  for (const auto& c : refused) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const ProgramRun run = RunProgram(KELVARA_PREVIEW, c.args);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, c.err);
    EXPECT_FALSE(std::filesystem::exists(pdf));
  }
}

// The model's warnings, as the command line gives them for a Geom file,
// under "Geometry warnings"; "none" for the examples.
TEST(ReportPdfTest, ListsTheModelsWarnings) {
  const std::string folder = testing::TempFolder();
  for (const testing::WarningCase& c : testing::WarningCases()) {
    SCOPED_TRACE(c.name);
    const std::string geo = folder + "/" + c.name + ".geo";
    ASSERT_TRUE(WriteFileAtomically(geo, testing::WarningCaseText(c, KELVARA_EXAMPLES, testing::FileText)).ok());
    const std::string pdf = folder + "/" + c.name + ".pdf";
    const ProgramRun run = Report(geo, pdf);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::string listed = "Geometry warnings";
    for (const std::string& w : testing::WarningCaseWarnings(c, geo)) listed += " " + w;
    if (c.warnings.empty()) listed += " none";
    EXPECT_NE(Words(PdfText(pdf)).find(Words(listed) + " "), std::string::npos) << Words(PdfText(pdf));
  }
}

}  // namespace
}  // namespace kelvara
