// SPDX-License-Identifier: MIT
// Exports through the program itself: every number in the drawing, the
// options, and the PDF report read back as text with pdftotext.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include "analysis_file/analysis_reader.h"
#include "io/files.h"
#include "preview/qt/export.h"
#include "qt_app.h"
#include "truss_files.h"

namespace kelvara {
namespace {

struct Outcome {
  int exit_code = -1;
  std::string err;
};

// Runs a program with the arguments, with no display.
Outcome RunProgram(const QString& program, const QStringList& args, std::string* out = nullptr) {
  testing::App();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(program, args);
  Outcome run;
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) return run;
  run.exit_code = process.exitCode();
  if (out != nullptr) *out = process.readAllStandardOutput().toStdString();
  // Only the program's own lines (a platform may warn of its runtime folder).
  for (const QString& line : QString::fromLocal8Bit(process.readAllStandardError()).split('\n')) {
    if (line.startsWith("kelvara-preview: ")) run.err += line.toStdString() + "\n";
  }
  return run;
}

Outcome Preview(const QStringList& args) { return RunProgram(KELVARA_PREVIEW, args); }

// The model of a file; a failure ends the test (callers wrap the call in
// ASSERT_NO_FATAL_FAILURE).
void Read(const std::string& path, AnalysisModel* m) {
  const Status s = ReadAnalysisFile(path, m);
  ASSERT_TRUE(s.ok()) << s.ToString();
}

// The numbers of an SVG export: node numbers are set in ink, element
// numbers in their group's colour.
void NumbersOf(const std::string& svg, std::set<int>* nodes, std::set<int>* elements) {
  static const QRegularExpression text(R"re(<text [^>]*fill="(#[0-9a-f]{6})"[^>]*>([0-9]+)</text>)re");
  for (auto it = text.globalMatch(QString::fromStdString(svg)); it.hasNext();) {
    const auto m = it.next();
    (m.captured(1) == "#282828" ? nodes : elements)->insert(m.captured(2).toInt());
  }
}

std::set<int> OneTo(int n) {
  std::set<int> s;
  for (int i = 1; i <= n; ++i) s.insert(i);
  return s;
}

TEST(ExportNumbersTest, SvgOfFortyModulesShowsEveryNumberSwitchedOn) {
  const std::string folder = testing::TempFolder();
  const std::string dat = testing::WriteAnalysisFile(testing::Truss(40, false), folder, "t");
  AnalysisModel m;
  ASSERT_NO_FATAL_FAILURE(Read(dat, &m));
  ASSERT_EQ(m.node_count, 82);
  ASSERT_EQ(m.element_count, 119);
  const struct {
    const char* numbers;
    bool nodes;
    bool elements;
  } cases[] = {{nullptr, true, true},
               {"all", true, true},
               {"nodes", true, false},
               {"elements", false, true},
               {"none", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.numbers ? c.numbers : "(default)");
    const std::string svg = folder + "/t.svg";
    QStringList args = {QString::fromStdString(dat), "--export", QString::fromStdString(svg)};
    if (c.numbers != nullptr) args << "--numbers" << c.numbers;
    const Outcome run = Preview(args);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");  // nothing left out
    std::set<int> nodes, elements;
    NumbersOf(testing::FileText(svg), &nodes, &elements);
    EXPECT_EQ(nodes, c.nodes ? OneTo(82) : std::set<int>{});
    EXPECT_EQ(elements, c.elements ? OneTo(119) : std::set<int>{});
  }
}

TEST(ExportNumbersTest, PngGrowsToFitOrCountsWhatItLeavesOut) {
  const std::string folder = testing::TempFolder();
  const std::string dat = testing::WriteAnalysisFile(testing::Truss(40, false), folder, "t");
  const std::string png = folder + "/t.png";
  const QString q_dat = QString::fromStdString(dat), q_png = QString::fromStdString(png);

  Outcome run = Preview({q_dat, "--export", q_png});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_GT(QImage(q_png).width(), 1600);  // 40 modules need more than the first page

  run = Preview({q_dat, "--export", q_png, "--width", "400"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(QImage(q_png).width(), 400);
  static const QRegularExpression left_out(
      "^kelvara-preview: (.*): ([0-9]+) of 201 numbers left out: no room for them\n$");
  const auto m = left_out.match(QString::fromStdString(run.err));
  ASSERT_TRUE(m.hasMatch()) << run.err;
  EXPECT_EQ(m.captured(1), q_png);
  EXPECT_GT(m.captured(2).toInt(), 0);
}

TEST(ExportNumbersTest, RefusesWrongOptions) {
  const std::string folder = testing::TempFolder();
  const std::string dat = testing::WriteAnalysisFile(testing::Truss(4, false), folder, "t");
  const QString q_dat = QString::fromStdString(dat);
  const QString svg = QString::fromStdString(folder + "/t.svg");
  const QString png = QString::fromStdString(folder + "/t.png");
  const QString pdf = QString::fromStdString(folder + "/t.pdf");
  const struct {
    QStringList args;
    std::string err;
  } cases[] = {
      {{q_dat, "--export", svg, "--numbers", "some"},
       "kelvara-preview: --numbers must be none, nodes, elements or all, not 'some'\n"},
      {{q_dat, "--export", svg, "--numbers"}, "kelvara-preview: --numbers must be none, nodes, elements or all\n"},
      {{q_dat, "--export", png, "--width", "199"},
       "kelvara-preview: --width must be a whole number of pixels from 200 to 32000, not '199'\n"},
      {{q_dat, "--export", png, "--width=12x"},
       "kelvara-preview: --width must be a whole number of pixels from 200 to 32000, not '12x'\n"},
      {{q_dat, "--export", svg, "--width", "800"}, "kelvara-preview: --width applies to a PNG export only\n"},
      {{q_dat, "--export", png, "--page", "letter"}, "kelvara-preview: --page applies to the PDF report only\n"},
      {{q_dat, "--export", pdf, "--page", "a5"}, "kelvara-preview: --page must be a4 or letter, not 'a5'\n"},
      {{q_dat, "--width", "800"}, "kelvara-preview: --width needs --export\n"},
      {{q_dat, "--export", svg, "--widths", "800"}, "kelvara-preview: unknown option '--widths'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const Outcome run = Preview(c.args);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, c.err);
    for (const QString& out : {svg, png, pdf}) EXPECT_FALSE(QFile::exists(out));
  }
}

// The text pdftotext reads from a PDF, and the page size pdfinfo reports.
std::string PdfText(const std::string& pdf) {
  std::string text;
  const Outcome run = RunProgram("pdftotext", {QString::fromStdString(pdf), "-"}, &text);
  EXPECT_EQ(run.exit_code, 0) << "pdftotext (poppler-utils) must be installed";
  return text;
}

std::string PdfPageSize(const std::string& pdf) {
  std::string info;
  RunProgram("pdfinfo", {QString::fromStdString(pdf)}, &info);
  static const QRegularExpression size("Page size: *([^\n]*)");
  return size.match(QString::fromStdString(info)).captured(1).toStdString();
}

void WriteText(const std::string& path, const std::string& text) { ASSERT_TRUE(WriteFileAtomically(path, text).ok()); }

TEST(ReportTest, PdfHoldsTheTitleBlockTablesAndSums) {
  const std::string folder = testing::TempFolder();
  const std::string dat = folder + "/test truss.dat";
  WriteText(dat, testing::kTestTrussText);
  const std::string pdf = folder + "/report.pdf";
  const struct {
    const char* page;  // nullptr: the default
    const char* size;
  } cases[] = {{nullptr, "595 x 842 pts (A4)"}, {"letter", "612 x 792 pts (letter)"}, {"a4", "595 x 842 pts (A4)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page ? c.page : "(default)");
    QStringList args = {QString::fromStdString(dat), "--export", QString::fromStdString(pdf)};
    if (c.page != nullptr) args << "--page" << c.page;
    const Outcome run = Preview(args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(PdfPageSize(pdf), c.size);
    const std::string text = PdfText(pdf);
    // Title block, table headings and rows; the group lengths and masses
    // and their totals, summed in double and shown to 4 significant digits.
    for (const char* word : {"Test truss",
                             "File: test truss.dat",
                             "14/12/2007",
                             "13:05:09",
                             "Units: length m, area m2, force kN",
                             "Element groups",
                             "Materials",
                             "Summary",
                             "Upper cable",
                             "Bottom cable",
                             "Hangers",
                             "Mass (kg)",
                             "Length (m)",
                             "Area (m2)",
                             "Initial force (kN)",
                             "Mass density",
                             "Elasticity modulus",
                             "210 000 000",
                             "1 600 000",
                             "7850",
                             "0.002",
                             "0.003",
                             "0.0005",
                             "1–4",
                             "5–8",
                             "9–11",
                             "1–11",
                             "20.12",
                             "316",
                             "473.9",
                             "15.7",
                             "Total",
                             "44.25",
                             "805.6",
                             "Span (m)",
                             "read as kg/m3"}) {
      EXPECT_NE(text.find(word), std::string::npos) << word;
    }
  }
}

// A group or a material range of one element names that element.
TEST(ReportTest, OneElementRangesNameTheirElement) {
  const std::string folder = testing::TempFolder();
  std::string text = testing::kTestTrussText;
  const auto replace = [&text](const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  ASSERT_NO_FATAL_FAILURE(replace(" 9   11   0.5E-03   10.\n", " 9   10   0.5E-03   10.\n11   11   0.7E-03   10.\n"));
  ASSERT_NO_FATAL_FAILURE(replace("1   11   7850.   0.21E+09   1600000.   0.   0.   0.\n",
                                  "1   10   7850.   0.21E+09   1600000.   0.   0.   0.\n"
                                  "2   11   7850.   0.2E+09   500000.   0.   0.   0.\n"));
  const std::string dat = folder + "/t.dat";
  WriteText(dat, text);
  const std::string pdf = folder + "/t.pdf";
  const Outcome run = Preview({QString::fromStdString(dat), "--export", QString::fromStdString(pdf)});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string words = PdfText(pdf);
  for (const char* word : {"Group 4", "0.0007", "1–10", "9–10", "200 000 000"}) {
    EXPECT_NE(words.find(word), std::string::npos) << word;
  }
  // "none" belongs only to the empty list of geometry warnings, never to a
  // range.
  const std::string no_warnings = "Geometry warnings\nnone\n";
  const std::size_t warnings = words.find(no_warnings);
  ASSERT_NE(warnings, std::string::npos) << words;
  EXPECT_EQ(words.find("none"), warnings + no_warnings.find("none")) << words;
  EXPECT_EQ(words.find("none", warnings + no_warnings.size()), std::string::npos) << words;
}

// A heading never ends a page alone: it goes to the next page with the
// first rows of its table. The group table grows a row at a time, so each
// heading after it passes every height on its page, the foot included.
TEST(ReportTest, AHeadingNeverEndsAPage) {
  const std::string folder = testing::TempFolder();
  AnalysisModel base;
  ASSERT_TRUE(ReadAnalysisFile(testing::WriteAnalysisFile(testing::Truss(20, false), folder, "t"), &base).ok());
  const std::string pdf = folder + "/t.pdf";
  int pages_seen = 0;
  for (std::int32_t k = 1; k <= static_cast<std::int32_t>(base.elements.size()); ++k) {
    SCOPED_TRACE(std::to_string(k) + " groups");
    // Groups of one element each, the last one holding the rest.
    AnalysisModel m = base;
    m.groups.assign(static_cast<std::size_t>(k), base.groups.front());
    for (std::int32_t g = 1; g <= k; ++g) {
      AnalysisGroup& group = m.groups[static_cast<std::size_t>(g - 1)];
      group.first = g;
      group.last = g < k ? g : m.element_count;
      for (std::int32_t e = group.first; e <= group.last; ++e) m.elements[static_cast<std::size_t>(e - 1)].group = g;
    }
    preview::ExportOptions options;
    options.source = "t.dat";
    preview::ExportOutcome outcome;
    const Status s = preview::ExportDrawing(m, QString::fromStdString(pdf), options, &outcome);
    ASSERT_TRUE(s.ok()) << s.ToString();
    // In layout mode a table row is one line, so a page's last line is what
    // ends it on the paper.
    std::string layout;
    ASSERT_EQ(RunProgram("pdftotext", {"-layout", QString::fromStdString(pdf), "-"}, &layout).exit_code, 0);
    const QStringList pages = QString::fromStdString(layout).split('\f');
    pages_seen = std::max(pages_seen, static_cast<int>(pages.size()));
    for (qsizetype p = 0; p + 1 < pages.size(); ++p) {
      const QStringList lines = pages[p].trimmed().split('\n');
      const QString last = lines.isEmpty() ? QString() : lines.back().trimmed();
      EXPECT_FALSE(last == "Element groups" || last == "Materials" || last == "Summary")
          << "page " << p + 1 << " ends with " << last.toStdString();
    }
  }
  EXPECT_GE(pages_seen, 2);  // the tables did reach a second page
}

TEST(ReportTest, MassesWithoutAUnitSaySo) {
  const std::string folder = testing::TempFolder();
  std::string text = testing::kTestTrussText;
  text.replace(text.find("m2                  \n"), 21, "ft2                 \n");
  const std::string dat = folder + "/t.dat";
  WriteText(dat, text);
  const std::string pdf = folder + "/t.pdf";
  ASSERT_EQ(Preview({QString::fromStdString(dat), "--export", QString::fromStdString(pdf)}).exit_code, 0);
  const std::string words = PdfText(pdf);
  EXPECT_NE(words.find("Mass (in the file's units)"), std::string::npos) << words;
  EXPECT_EQ(words.find("Mass (kg)"), std::string::npos);
}

// A title as a file holds it, and the characters every output shows for it.
struct TitleCase {
  const char* what;
  std::string bytes;
  std::string shown;
  std::string info = "";  // the document's title, where it holds more than the page can show
};

// The test truss with another title line.
std::string TestTrussTitled(const std::string& title) {
  std::string text = testing::kTestTrussText;
  text.replace(text.find("Test truss\n"), 10, title);
  return text;
}

// The report shows a title in Latin-1, as the dialog stores it, with the
// characters that were typed, as the drawing and the SVG show it.
TEST(ReportTest, TitleReadsBackAsTyped) {
  const TitleCase cases[] = {
      {"Latin-1",
       "Br\xfc"
       "cke \xfc"
       "ber den Fluss",
       "Br\u00fccke \u00fcber den Fluss"},
      {"UTF-8, edited by hand",
       "Br\xc3\xbc"
       "cke \xc3\xbc"
       "ber den Fluss",
       "Br\u00fccke \u00fcber den Fluss"},
      {"backslashes and parentheses, which a PDF string escapes", "C:\\trusses\\(new)\\n 2\\3\\",
       "C:\\trusses\\(new)\\n 2\\3\\"},
      {"a character beyond U+FFFF: '?' on the page, itself in the document's title", "Pier \xF0\x9F\x8C\x89 3",
       "Pier ? 3", "Pier \U0001F309 3"},
  };
  const std::string folder = testing::TempFolder();
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dat = folder + "/t.dat";
    WriteText(dat, TestTrussTitled(c.bytes));
    const std::string pdf = folder + "/t.pdf";
    ASSERT_EQ(Preview({QString::fromStdString(dat), "--export", QString::fromStdString(pdf)}).exit_code, 0);
    const std::string text = PdfText(pdf);
    EXPECT_EQ(text.substr(0, text.find('\n')), c.shown) << text;  // the title block's first line
    EXPECT_EQ(text.find("\ufffd"), std::string::npos) << text;
    std::string info;
    RunProgram("pdfinfo", {QString::fromStdString(pdf)}, &info);
    static const QRegularExpression title("Title: *([^\n]*)");
    EXPECT_EQ(title.match(QString::fromStdString(info)).captured(1).toStdString(), c.info.empty() ? c.shown : c.info);
  }
}

// What xmllint, an XML reader we did not write, says of a file: its exit
// status, its messages and its standard output.
struct XmlLintRun {
  int exit_code = -1;
  std::string messages;
  std::string out;
};

XmlLintRun XmlLint(const QStringList& args) {
  testing::App();
  QProcess process;
  process.start("xmllint", args);
  XmlLintRun run;
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) return run;
  run.exit_code = process.exitCode();
  run.out = process.readAllStandardOutput().toStdString();
  run.messages = process.readAllStandardError().toStdString();
  return run;
}

// Whatever bytes a title holds, the SVG is well-formed XML, and its <title>
// reads back as the characters the file's bytes stand for.
TEST(SvgTest, TitleIsWellFormedXmlAndReadsBackAsShown) {
  const TitleCase cases[] = {
      {"Latin-1",
       "Br\xfc"
       "cke \xfc"
       "ber den Fluss",
       "Br\u00fccke \u00fcber den Fluss"},
      {"UTF-8, edited by hand",
       "Br\xc3\xbc"
       "cke \xc3\xbc"
       "ber den Fluss",
       "Br\u00fccke \u00fcber den Fluss"},
      {"a UTF-16 surrogate written as UTF-8: not UTF-8, so Latin-1", "Pier \xed\xa0\x80 3",
       "Pier \u00ed\u00a0\u0080 3"},
      {"an overlong form: not UTF-8, so Latin-1", "Pier \xe0\x80\xaf 3", "Pier \u00e0\u0080\u00af 3"},
      {"beyond U+10FFFF: not UTF-8, so Latin-1", "Pier \xf4\x90\x80\x80 3", "Pier \u00f4\u0090\u0080\u0080 3"},
      {"U+FFFE, valid UTF-8 but no XML character", "Pier \xef\xbf\xbe 3", "Pier   3"},
      {"control characters", "Pier\x01\t3", "Pier  3"},
      {"markup characters", "A & B <C> \"D\"", "A & B <C> \"D\""},
  };
  const std::string folder = testing::TempFolder();
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dat = folder + "/t.dat";
    WriteText(dat, TestTrussTitled(c.bytes));
    const QString svg = QString::fromStdString(folder + "/t.svg");
    ASSERT_EQ(Preview({QString::fromStdString(dat), "--export", svg}).exit_code, 0);
    const XmlLintRun valid = XmlLint({"--noout", svg});
    EXPECT_EQ(valid.exit_code, 0);
    EXPECT_EQ(valid.messages, "");
    const XmlLintRun title = XmlLint({"--xpath", "string(/*[local-name()='svg']/*[local-name()='title'])", svg});
    EXPECT_EQ(title.out, c.shown + "\n");
  }
}

TEST(ReportTest, FortyModulesFromTheCommandLine) {
  const std::string folder = testing::TempFolder();
  const std::string dat = testing::WriteAnalysisFile(testing::Truss(40, false), folder, "forty");
  const std::string pdf = folder + "/forty.pdf";
  const Outcome run = Preview({QString::fromStdString(dat), "--export", QString::fromStdString(pdf)});
  ASSERT_EQ(run.exit_code, 0);
  const std::string text = PdfText(pdf);
  for (const char* word : {"Test truss", "File: forty.dat", "14/12/2007", "Units: length m, area m2, force kN",
                           "Element groups", "1–40", "41–80", "81–119", "Materials", "Summary", "Total", "119", "82"}) {
    EXPECT_NE(text.find(word), std::string::npos) << word;
  }
}

}  // namespace
}  // namespace kelvara

namespace kelvara {
namespace {

std::vector<std::string> FolderListing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A Geom file is drawn from the model generated in memory: the same drawing
// as its Analysis geometry file, and nothing written beside it.
TEST(GeomFileTest, DrawsTheGeneratedModelWritingNothing) {
  const std::string folder = testing::TempFolder();
  const std::string dat = testing::WriteAnalysisFile(testing::Truss(12, true), folder, "deck");
  const std::string geo = folder + "/deck.geo";
  const std::string out = testing::TempFolder();
  ASSERT_TRUE(std::filesystem::remove(dat));
  const std::vector<std::string> before = FolderListing(folder);

  const Outcome from_geo = Preview({QString::fromStdString(geo), "--export", QString::fromStdString(out + "/geo.svg")});
  EXPECT_EQ(from_geo.exit_code, 0) << from_geo.err;
  EXPECT_EQ(FolderListing(folder), before);
  testing::WriteAnalysisFile(testing::Truss(12, true), out, "deck");
  const Outcome from_dat =
      Preview({QString::fromStdString(out + "/deck.dat"), "--export", QString::fromStdString(out + "/dat.svg")});
  EXPECT_EQ(from_dat.exit_code, 0) << from_dat.err;
  EXPECT_EQ(testing::FileText(out + "/geo.svg"), testing::FileText(out + "/dat.svg"));

  // A Geom file Kelvara refuses: its message, and still nothing written.
  std::string text = testing::FileText(geo);
  text.replace(text.find("\r\n12\r\n"), 6, "\r\n13\r\n");  // odd NM with the cables meeting
  ASSERT_TRUE(WriteFileAtomically(geo, text).ok());
  const Outcome refused = Preview({QString::fromStdString(geo), "--export", QString::fromStdString(out + "/bad.svg")});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err.rfind("kelvara-preview: " + geo, 0), 0u) << refused.err;
  EXPECT_FALSE(QFile::exists(QString::fromStdString(out + "/bad.svg")));
  EXPECT_EQ(FolderListing(folder), before);
}

}  // namespace
}  // namespace kelvara
