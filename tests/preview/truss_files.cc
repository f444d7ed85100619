/*
 * Builds the truss inputs the preview tests read. Truss fills a ParameterSet and TempFolder gives
 * each test an empty folder. WriteAnalysisFile passes the set through Kelvara's own geometry and
 * analysis writers into that folder and returns the .dat path, which tests then read, or load as
 * raw bytes with FileText.
 */
#include "truss_files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "model/model.h"
#include "writer/writer.h"

namespace kelvara::testing {

ParameterSet Truss(int nm, bool meet, int type_upper, int type_bottom, int type_hanger) {
  ParameterSet ps;
  ps.TITLE.Assign("Test truss");
  ps.NM = nm;
  ps.LM = 5;
  // With FI 1 and H 3, meet gives FS + FI = 3 = H; otherwise FS + FI = 2, which is less than 3 and
  // leaves room for hangers.
  ps.FS = meet ? 2 : 1;
  ps.FI = 1;
  ps.H = 3;
  ps.H0 = 100;
  ps.AREA_UPPER = 0.002f;
  ps.AREA_BOTTOM = 0.003f;
  ps.AREA_HANGER = 0.0005f;
  ps.MTYPE_UPPER = type_upper;
  ps.MTYPE_BOTTOM = type_bottom;
  ps.MTYPE_HANGER = type_hanger;
  ps.NMAT = ps.LargestMemberType();
  // Material k gets density 7850 × k, so types 1, 2 and 3 weigh 7850, 15700 and 23550.
  for (int k = 1; k <= ps.NMAT; ++k) ps.Material(k) = {7850.0f * static_cast<float>(k), 210000000, 1600000, 0, 0, 0};
  ps.UNIT_LENGTH.Assign("m");
  ps.UNIT_AREA.Assign("m2");
  ps.UNIT_FORCE.Assign("kN");
  return ps;
}

std::string TempFolder() {
  static std::atomic<int> serial{0};
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = "kelvara-preview-test";
  if (info != nullptr) name += std::string("-") + info->test_suite_name() + "-" + info->name();
  // A test name holding '/' would otherwise make nested folders.
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  const auto folder = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(serial++));
  // Cleared first, so files left by an earlier run under the same name are gone.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder.string();
}

std::string WriteAnalysisFile(ParameterSet ps, const std::string& folder, const std::string& name) {
  const std::string geom = folder + "/" + name + ".geo";
  const std::string analysis = folder + "/" + name + ".dat";
  // Failures are recorded with EXPECT, not ASSERT, so the path is still returned and a later read
  // reports what is missing.
  EXPECT_TRUE(ps.GEOM_FILE.TryAssign(geom));
  EXPECT_TRUE(ps.ANALYSIS_FILE.TryAssign(analysis));
  Status s = WRITEGEOMINPUTFILE(ps);
  EXPECT_TRUE(s.ok()) << s.ToString();
  std::ostringstream report;
  // A fixed time is passed instead of the clock, so the writer's output does not change from run
  // to run.
  std::tm now{};
  now.tm_mday = 14;
  now.tm_mon = 11;
  now.tm_year = 107;
  now.tm_hour = 13;
  now.tm_min = 5;
  now.tm_sec = 9;
  ModelTables tables;
  s = WRITE_VESTRAINPUTFILE(ps, tables, report, now);
  EXPECT_TRUE(s.ok()) << s.ToString();
  return analysis;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace kelvara::testing
