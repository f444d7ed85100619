// SPDX-License-Identifier: MIT
// The Main dialog end to end: start-up, closing, CREATE with its checks, the
// two files, loading, file choosing, VIEW and PREVIEW.
#include <cstdlib>
#include <sstream>

#include "app/command_line.h"
#include "dialog_fixture.h"
#include "io/file_system.h"
#include "model/checks.h"
#include "model/generate.h"
#include "model/geom_file.h"
#include "tests/sags_that_add_up.h"

namespace kelvara::testing {
namespace {

using toolkit::MessageIcon;

const fs::path kDeck = fs::path(KELVARA_EXAMPLES) / "deck.geo";

// The text editor VIEW starts when KELVARA_EDITOR names none.
#if defined(_WIN32)
constexpr char kSystemEditor[] = "notepad.exe";
#else
constexpr char kSystemEditor[] = "xdg-open";
#endif

class MainDialog : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // Clearing KELVARA_EDITOR here makes every test start with the system editor unless a case
    // sets one itself; TearDown clears it again so a value set by one test never reaches the next.
    UnsetEnvironment("KELVARA_EDITOR");
  }
  void TearDown() override {
    UnsetEnvironment("KELVARA_EDITOR");
    DialogTest::TearDown();
  }
  // Fresh records and answers for another run in the same test.
  void Reset() {
    // Replacing the whole record drops the report pointer, so the next line must reattach it
    // before another Run writes to records_.report.
    records_ = ProgramRecords{};
    records_.report = &report_;
    // When TryAssign refuses the folder path, the start folder is cleared instead of keeping
    // whatever it held before.
    if (!records_.start_folder.TryAssign(folder_.string())) records_.start_folder.Clear();
    // Messages, chooser requests and started programs collect across a Run, so each case in a loop
    // begins with all three empty.
    messages_.clear();
    requests_.clear();
    programs_.clear();
  }
  std::string Deck() {
    // overwrite_existing lets Deck be called again in the same folder without copy_file failing on
    // the file it wrote before.
    fs::copy_file(kDeck, folder_ / "deck.geo", fs::copy_options::overwrite_existing);
    return (folder_ / "deck.geo").string();
  }
};

TEST_F(MainDialog, StartsWithTheFileButtonsDisabled) {
  Run([&] {
    // Each case checks the state straight after start-up, before any click.
    EXPECT_EQ(driver_.Caption(), "KELVARA");
    // The file buttons stay disabled until a file is named, selected or loaded, as the later tests
    // show step by step.
    for (int id : {kCreateGeomButton, kViewGeomButton, kSelectAnalysisButton, kCreateAnalysisButton,
                   kViewAnalysisButton, kPreviewButton}) {
      EXPECT_FALSE(Enabled(id)) << id;
    }
    for (int id : {kLoadButton, kSelectGeomButton, kApplyButton, kDoneButton}) EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_FALSE(driver_.Visible(kCancelButton));
    EXPECT_TRUE(driver_.Visible(kDoneButton));
    // DONE being the default button is why Enter in an edit closes the dialog with DONE's result
    // in EndsWithTheIdOfWhatClosedIt.
    EXPECT_TRUE(driver_.IsDefault(kDoneButton));
    EXPECT_EQ(dialog_.GetText(kLoadButton), "LOAD from\nOld FILE");  // images keep their captions
  });
}

TEST_F(MainDialog, EndsWithTheIdOfWhatClosedIt) {
  // Each case closes the dialog a different way, and Run returns the id that ended it: 2 for Esc
  // and the close box, 1 for DONE and for Enter, which goes to the default button.
  const struct {
    const char* how;
    std::function<void()> act;
    int result;
  } cases[] = {
      {"Esc", [&] { PressKey(0, Key::kEscape); }, 2},
      {"close box", [&] { driver_.CloseBox(); }, 2},
      {"DONE", [&] { Click(kDoneButton); }, 1},
      {"Enter in an edit", [&] { PressKey(kNmEdit, Key::kEnter); }, 1},
  };
  for (const auto& c : cases) {
    // Reset is needed because every case runs the dialog again inside the same test.
    Reset();
    EXPECT_EQ(Run(c.act), c.result) << c.how;
    EXPECT_TRUE(messages_.empty()) << c.how;
    EXPECT_EQ(records_.tables.node_count, 0) << c.how;  // no Geom file named: no generation
  }
}

TEST_F(MainDialog, DoneGeneratesFromTheGeomFileAndEscDoesNot) {
  // Deck puts deck.geo in the test folder so NameGeomFile can name it by its bare name.
  Deck();
  EXPECT_EQ(Run([&] {
              NameGeomFile("deck.geo");
              PressKey(0, Key::kEscape);
            }),
            2);
  // Esc ends the dialog without generating, so the table stays at zero nodes even though a valid
  // Geom file was named.
  EXPECT_EQ(records_.tables.node_count, 0);

  Reset();
  EXPECT_EQ(Run([&] {
              NameGeomFile("deck.geo");
              Click(kDoneButton);
            }),
            1);
  // The deck has NM 8 and FS + FI = 2.7 below H = 4, so the cables do not meet and generation
  // gives 2 * 8 + 2 = 18 nodes.
  EXPECT_EQ(records_.tables.node_count, 18);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(MainDialog, DoneStaysOpenWhenGenerationFails) {
  bool open_after_done = false;
  // Run does not return DONE's 1 here, because DONE failed to generate and did not end the dialog.
  EXPECT_EQ(Run([&] {
              NameGeomFile("missing.geo");
              Click(kDoneButton);
              // Showing is read inside the run, right after DONE, because only there does it show
              // whether DONE left the dialog open.
              open_after_done = Showing();
            }),
            2);
  EXPECT_TRUE(open_after_done);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].caption, "Message");
  EXPECT_EQ(messages_[0].icon, MessageIcon::kError);
  // The error names the file it could not read, so the user can see which name was wrong.
  EXPECT_NE(messages_[0].text.find("missing.geo"), std::string::npos) << messages_[0].text;
}

TEST_F(MainDialog, CreateWithEveryFieldEmptyShowsFiveBoxesInOrder) {
  // empty.geo is never created: each field is still empty, so CREATE refuses before writing
  // anything.
  Run([&] {
    NameGeomFile("empty.geo");
    Click(kCreateGeomButton);
  });
  // CREATE's words, and on a second line the values they mean.
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{
                "Error: \"Number of Modulus or Modulus Length\" NOT completed\nNM (number of modules) is 0 and LM "
                "(module length) is 0",
                "Error: \"SAG\" NOT completed\nFS (sag of the upper cable) is 0, FI (rise of the bottom cable) is 0 "
                "and H (truss height) is 0",
                "Error: \"AREA\" NOT completed\nthe area of the upper cable is 0, the area of the bottom cable is 0 "
                "and the area of the hangers is 0",
                "Error: \"Material Type\" NOT completed\nthe material type of the upper cable is 0, the material "
                "type of the bottom cable is 0 and the material type of the hangers is 0",
                "Error: \"MATERIAL\" NOT selected\nno material row has been applied",
            }));
  // Every refusal box uses the plain "Message" caption and the error icon, unlike the "Create
  // Message" box shown on success.
  for (const toolkit::MessageRequest& m : messages_) {
    EXPECT_EQ(m.caption, "Message");
    EXPECT_EQ(m.icon, MessageIcon::kError);
  }
  EXPECT_FALSE(fs::exists(folder_ / "empty.geo"));
}

TEST_F(MainDialog, CreateChecksAndRefusals) {
  const struct {
    const char* name;
    std::function<void()> change;       // applied to the deck
    std::vector<std::string> messages;  // none: the file is written
  } cases[] = {
      {"the deck", [] {}, {}},
      {"cables meet, NM odd",
       [&] {
         // FS 1.5 from the deck plus FI 1.5 is 3, equal to H 3, so the cables meet and an odd NM 7
         // is refused.
         Retype(kFiEdit, "1.5");
         Retype(kHEdit, "3");
         Retype(kNmEdit, "7");
       },
       {"Error: \"Number of Moduli\" must be an even number\nNM (number of modules) is 7, and FS + FI equals H"}},
      {"cables meet, NM even",
       [&] {
         // Same meeting sags as the case above, but NM keeps the deck's even 8, so the file is
         // written.
         Retype(kFiEdit, "1.5");
         Retype(kHEdit, "3");
       },
       {}},
      {"h below fs + fi, whatever NM",
       [&] {
         // H 2 is below FS + FI = 2.7, and this message comes first whatever NM is; the odd 7 adds
         // no second message.
         Retype(kHEdit, "2");
         Retype(kNmEdit, "7");
       },
       {"Error: \"h\" must be >= \"fs + fi\"\nFS + FI = 1.5 + 1.2 = 2.7, more than H = 2"}},
      {"negative sags pass the sag check",
       [&] {
         // With all three values negative the sum comparison is skipped, so no sag message
         // appears.
         Retype(kHEdit, "-4");
         Retype(kFsEdit, "-1.5");
         Retype(kFiEdit, "-1.2");
       },
       {}},
      // One negative value is enough for the sag check to pass: neither its
      // "h" nor its even-NM message, whatever the sum of the sags says.
      {"a negative FS with fs + fi above h",
       [&] {
         Retype(kFsEdit, "-1.5");
         Retype(kFiEdit, "6");
       },
       {}},
      {"a negative FI with fs + fi above h",
       [&] {
         Retype(kFsEdit, "6");
         Retype(kFiEdit, "-1.2");
       },
       {}},
      {"a negative H below fs + fi", [&] { Retype(kHEdit, "-4"); }, {}},
      {"a negative FS with fs + fi equal to h, NM odd",
       [&] {
         // -1.5 + 5.5 = 4 equals the deck's H 4: the sag check passes on the negative FS, but the
         // meeting rule still sees FS + FI >= H and refuses the odd NM with its own message.
         Retype(kFsEdit, "-1.5");
         Retype(kFiEdit, "5.5");
         Retype(kNmEdit, "7");
       },
       {"Error: NM (number of modules) is 7; when the cables meet at the central node (FS + FI >= H) the number "
        "of modules must be even and at least 4"}},
      {"a negative FI with fs + fi equal to h, NM odd",
       [&] {
         Retype(kFsEdit, "5.5");
         Retype(kFiEdit, "-1.5");
         Retype(kNmEdit, "7");
       },
       {"Error: NM (number of modules) is 7; when the cables meet at the central node (FS + FI >= H) the number "
        "of modules must be even and at least 4"}},
      {"NM empty",
       [&] { Retype(kNmEdit, ""); },
       {"Error: \"Number of Modulus or Modulus Length\" NOT completed\nNM (number of modules) is 0"}},
      {"LM empty",
       [&] { Retype(kLmEdit, ""); },
       {"Error: \"Number of Modulus or Modulus Length\" NOT completed\nLM (module length) is 0"}},
      {"FS empty", [&] { Retype(kFsEdit, ""); }, {"Error: \"SAG\" NOT completed\nFS (sag of the upper cable) is 0"}},
      {"FI empty", [&] { Retype(kFiEdit, ""); }, {"Error: \"SAG\" NOT completed\nFI (rise of the bottom cable) is 0"}},
      {"H empty", [&] { Retype(kHEdit, ""); }, {"Error: \"SAG\" NOT completed\nH (truss height) is 0"}},
      // FS 1.5 and FI 1.2: a sum that took either sag twice decides otherwise.
      // 4.3 + 2.3 = 6.6 as typed; stored, the sum lands just over H.
      {"sags that add up, NM even",
       [&] {
         // With NM still the deck's even 8, the stored sum just over H counts as equal and the
         // file is written.
         Retype(kFsEdit, "4.3");
         Retype(kFiEdit, "2.3");
         Retype(kHEdit, "6.6");
       },
       {}},
      {"sags that add up, NM odd",
       [&] {
         Retype(kFsEdit, "4.3");
         Retype(kFiEdit, "2.3");
         Retype(kHEdit, "6.6");
         Retype(kNmEdit, "7");
       },
       {"Error: \"Number of Moduli\" must be an even number\nNM (number of modules) is 7, and FS + FI equals H"}},
      {"h just above fs + fi", [&] { Retype(kHEdit, "2.8"); }, {}},
      {"h just below fs + fi",
       [&] { Retype(kHEdit, "2.6"); },
       {"Error: \"h\" must be >= \"fs + fi\"\nFS + FI = 1.5 + 1.2 = 2.7, more than H = 2.6"}},
      {"cables meet with unequal sags, NM odd",
       [&] {
         // 1.8 + 1.2 = 3 equals H 3, so the cables meet with unequal sags just as with equal ones,
         // and odd NM is refused.
         Retype(kFsEdit, "1.8");
         Retype(kHEdit, "3");
         Retype(kNmEdit, "7");
       },
       {"Error: \"Number of Moduli\" must be an even number\nNM (number of modules) is 7, and FS + FI equals H"}},
      {"an area empty",
       [&] { Retype(kAreaHangerEdit, ""); },
       {"Error: \"AREA\" NOT completed\nthe area of the hangers is 0"}},
      {"upper area empty",
       [&] { Retype(kAreaUpperEdit, ""); },
       {"Error: \"AREA\" NOT completed\nthe area of the upper cable is 0"}},
      {"bottom area empty",
       [&] { Retype(kAreaBottomEdit, ""); },
       {"Error: \"AREA\" NOT completed\nthe area of the bottom cable is 0"}},
      {"a type empty",
       [&] { Retype(kTypeBottomEdit, ""); },
       {"Error: \"Material Type\" NOT completed\nthe material type of the bottom cable is 0"}},
      {"upper type empty",
       [&] { Retype(kTypeUpperEdit, ""); },
       {"Error: \"Material Type\" NOT completed\nthe material type of the upper cable is 0"}},
      {"hanger type empty",
       [&] { Retype(kTypeHangerEdit, ""); },
       {"Error: \"Material Type\" NOT completed\nthe material type of the hangers is 0"}},
      {"row NMAT without elasticity",
       [&] { ApplyRow(2, "7850", "0", "500000", "0"); },
       {"Error: \"Elasticity Modulus or SIGMA1\" NOT completed\nthe elasticity modulus of material row 2 is 0"}},
      {"row NMAT without tension sigma",
       [&] { ApplyRow(2, "7850", "2e8", "0", "0"); },
       {"Error: \"Elasticity Modulus or SIGMA1\" NOT completed\nthe tension sigma of material row 2 is 0"}},
      {"NM 2 where the cables meet",
       [&] {
         // 1.5 + 1.5 = 3 = H makes the cables meet, and NM 2, though even, is below the 4 that
         // meeting needs.
         Retype(kFiEdit, "1.5");
         Retype(kHEdit, "3");
         Retype(kNmEdit, "2");
       },
       {"Error: NM (number of modules) is 2; when the cables meet at the central node (FS + FI >= H) the number "
        "of modules must be even and at least 4"}},
      {"NM 1 with hangers",
       [&] { Retype(kNmEdit, "1"); },
       {"Error: NM (number of modules) is 1; a truss with hangers needs at least 2 modules"}},
      {"a type outside the table",
       [&] { Retype(kTypeHangerEdit, "7"); },
       {"Error: the material type of the hangers is 7; material types run from 1 to 5"}},
      {"types the file cannot express",
       [&] {
         // Types 2, 1, 1 start at 2 and then drop, so no element-range layout can express them.
         Retype(kTypeUpperEdit, "2");
         Retype(kTypeHangerEdit, "1");
       },
       {"Error: material types 2, 1, 1 (upper cable, bottom cable, hangers) cannot be expressed: the Analysis "
        "geometry file gives materials as element ranges in that order, so the types must start at 1 and rise by "
        "at most 1 from family to family (1 1 1, 1 1 2, 1 2 2 or 1 2 3)"}},
      {"a type above NMAT whose row was never applied",
       [&] {
         // Types 1, 2, 3 rise by 1 and are expressible, but the deck applies only rows 1 and 2, so
         // row 3 holds nothing.
         Retype(kTypeBottomEdit, "2");
         Retype(kTypeHangerEdit, "3");
       },
       {"Error: the hangers use material type 3, but material row 3 was never set"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    // The file is removed first so the existence checks below reflect only this case's CREATE.
    fs::remove(folder_ / "truss.geo");
    Run([&] {
      // TypeDeck enters the deck's values by hand, so each case changes only the fields it lists
      // and keeps the rest valid.
      TypeDeck();
      c.change();
      NameGeomFile("truss.geo");
      Click(kCreateGeomButton);
    });
    // An empty list marks a case that must write the file; then the first box is always the
    // "Create Message" one.
    if (c.messages.empty()) {
      // Written; a box of the model's warnings may follow (negative sags).
      ASSERT_GE(messages_.size(), 1u);
      ASSERT_LE(messages_.size(), 2u) << ::testing::PrintToString(MessageTexts());
      EXPECT_EQ(messages_[0].caption, "Create Message");
      if (messages_.size() == 2) {
        EXPECT_EQ(messages_[1].icon, MessageIcon::kWarning);
      }
      EXPECT_TRUE(fs::exists(folder_ / "truss.geo"));
    } else {
      EXPECT_EQ(MessageTexts(), c.messages);
      EXPECT_FALSE(fs::exists(folder_ / "truss.geo"));
    }
  }
}

// Sags typed to add up to the height, whichever side of H their stored sum
// falls on: with an even NM the cables meet at the central node and CREATE
// takes FS + FI as equal to H; an odd NM keeps what it gave before (hangers
// below H, a refusal above) and CREATE asks for an even NM; NM 2 is refused.
// Just outside the tolerance the sum is below or above H.
TEST(SagsThatAddUp, LayoutAndCreateChecks) {
  using testing::SumSide;
  // Only the first line of each refusal is compared below, so these strings hold just CREATE's
  // words and not the values.
  const std::string even = "Error: \"Number of Moduli\" must be an even number";
  const std::string height = "Error: \"h\" must be >= \"fs + fi\"";
  const std::string meet_rule =
      "; when the cables meet at the central node (FS + FI >= H) the number of modules must be even and at least 4";
  const std::string two = "NM (number of modules) is 2" + meet_rule;
  const std::string two_by_rounding = two + "; here FS + FI equals H within rounding, so they meet";
  const std::string seven = "NM (number of modules) is 7" + meet_rule;
  const std::string central = "central node";
  const std::string hangers = "hangers";
  // Each outcome is keyed by whether the typed sags equal H, which side of H their stored sum
  // falls, and NM; generated is either the layout name or GenerateModel's refusal text.
  const struct {
    bool equals_h;
    SumSide side;
    int nm;
    std::string generated;  // the layout, or the refusal
    std::vector<std::string> create;
  } outcomes[] = {
      {true, SumSide::kShort, 8, central, {}},
      {true, SumSide::kShort, 7, hangers, {even}},
      {true, SumSide::kShort, 2, two_by_rounding, {"Error: " + two_by_rounding}},
      {true, SumSide::kOver, 8, central, {}},
      {true, SumSide::kOver, 7, seven, {even}},
      {true, SumSide::kOver, 2, two, {"Error: " + two}},
      {false, SumSide::kShort, 8, hangers, {}},
      {false, SumSide::kShort, 7, hangers, {}},
      {false, SumSide::kShort, 2, hangers, {}},
      {false, SumSide::kOver, 8, central, {height}},
      {false, SumSide::kOver, 7, seven, {height}},
      {false, SumSide::kOver, 2, two, {height}},
  };
  // This test has no dialog fixture, so it makes and removes its own folder under the system temp
  // directory.
  const fs::path folder = fs::temp_directory_path() / "kelvara-sags-that-add-up";
  fs::create_directories(folder);
  const std::string path = (folder / "sags.geo").string();
  for (const testing::TypedSags& sags : testing::kTypedSags) {
    // The stored sum must land on the side each entry claims; otherwise the outcome rows chosen
    // below would test the wrong case.
    EXPECT_EQ(testing::StoredSumSide(sags), testing::ExpectedSide(sags)) << testing::Label(sags, 0);
    for (const auto& o : outcomes) {
      // Only the three outcome rows matching this entry's equals_h and side run, one for each NM:
      // 8, 7 and 2.
      if (o.equals_h != sags.equals_h || o.side != sags.side) continue;
      SCOPED_TRACE(testing::Label(sags, o.nm));
      WriteFile(path, testing::TypedSagsGeomFile(sags, o.nm));

      ParameterSet ps;
      ps.geom_file.Assign(path);
      ModelTables tables;
      std::ostringstream report;
      // GenerateModel reads the file named in ps.geom_file and sets ps.cables_meet when it
      // succeeds.
      const Status s = GenerateModel(ps, tables, report);
      if (s.ok()) {
        EXPECT_EQ(ps.cables_meet ? central : hangers, o.generated);
        // A meeting layout shares the central node: NM 8 gives 2 * 8 + 1 = 17 nodes, while hangers
        // give 2 * 8 + 2 = 18.
        EXPECT_EQ(tables.node_count, 2 * o.nm + (ps.cables_meet ? 1 : 2));
      } else {
        EXPECT_EQ(s.what(), o.generated);
      }
      // Neither success nor refusal may leave anything in the report stream for these inputs.
      EXPECT_EQ(report.str(), "");

      // CREATE after the file was loaded into the dialog.
      ParameterSet loaded;
      loaded.geom_file.Assign(path);
      // Loading must succeed even where generation refused, so CREATE's checks can still be run on
      // the loaded values.
      ASSERT_TRUE(LoadGeomFile(loaded).ok());
      // CREATE's words; the values they mean follow on a second line.
      std::vector<std::string> words;
      for (const std::string& r : GeomCreateRefusals(loaded, RowsUpTo(loaded.material_rows))) {
        // Cutting at the first newline keeps CREATE's words and drops the second line of values,
        // which differ from entry to entry.
        words.push_back(r.substr(0, r.find('\n')));
      }
      EXPECT_EQ(words, o.create);
    }
  }
  std::error_code ec;
  // The error_code overload keeps a failed clean-up from throwing at the end of the test.
  fs::remove_all(folder, ec);
}

TEST_F(MainDialog, ExampleWithCablesMeetingIsCreatedAgainByteForByte) {
  const fs::path example = fs::path(KELVARA_EXAMPLES) / "central.geo";
  fs::copy_file(example, folder_ / "central.geo");
  // The queued answer is what the file chooser returns for LOAD's request.
  answers_.push_back({true, (folder_ / "central.geo").string()});
  Run([&] {
    Click(kLoadButton);
    NameGeomFile("central.geo");
    Click(kCreateGeomButton);
  });
  // A single box and no warning: loading and re-creating a file where the cables meet passes every
  // CREATE check.
  ASSERT_EQ(MessageTexts(), std::vector<std::string>{" Created File:" + (folder_ / "central.geo").string()});
  // Loading the example and creating it again must reproduce every byte, so the writer's format is
  // tied to the example file.
  EXPECT_EQ(ReadFile(folder_ / "central.geo"), ReadFile(example));
}

TEST_F(MainDialog, OnlyRowNmatIsCheckedButUsedRowsMustBeSet) {
  Run([&] {
    TypeDeck();
    // Applying row 3 raises material_rows to 3, and rows 1 and 2 keep the values TypeDeck gave
    // them.
    ApplyRow(3, "7850", "2e8", "500000", "0");  // material_rows 3; rows 1 and 2 stay as applied
    // Hanger type 1 makes the types 1, 1, 1, which are expressible and name only set rows, so
    // CREATE succeeds.
    Retype(kTypeHangerEdit, "1");
    NameGeomFile("truss.geo");
    Click(kCreateGeomButton);
  });
  EXPECT_EQ(records_.ps.material_rows, 3);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].caption, "Create Message");

  // Row 3 applied alone: it passes the check of row material_rows, but the member
  // types name rows that hold nothing.
  Reset();
  Run([&] {
    // Only row 3 is applied here, so it passes the check on row material_rows while row 1, which
    // every type names, was never set.
    ApplyRow(3, "7850", "2e8", "500000", "0");
    Type(kNmEdit, "4");
    Type(kLmEdit, "5");
    Type(kFsEdit, "1");
    Type(kFiEdit, "1");
    Type(kHEdit, "3");
    for (int id : {kAreaUpperEdit, kAreaBottomEdit, kAreaHangerEdit}) Type(id, "0.001");
    for (int id : {kTypeUpperEdit, kTypeBottomEdit, kTypeHangerEdit}) Type(id, "1");
    NameGeomFile("rows.geo");
    Click(kCreateGeomButton);
  });
  // One refusal per member family, in the order upper cable, bottom cable, hangers.
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{
                                "Error: the upper cable uses material type 1, but material row 1 was never set",
                                "Error: the bottom cable uses material type 1, but material row 1 was never set",
                                "Error: the hangers use material type 1, but material row 1 was never set",
                            }));
  EXPECT_FALSE(fs::exists(folder_ / "rows.geo"));
}

TEST_F(MainDialog, CreatesBothFilesAndEnablesStepByStep) {
  const std::string analysis = (folder_ / "deck.dat").string();
  // The queued answer is what the chooser returns when Select is clicked for the Analysis geometry
  // file.
  answers_.push_back({true, analysis});
  Run([&] {
    TypeDeck();
    NameGeomFile("deck.geo");
    EXPECT_TRUE(Enabled(kCreateGeomButton));
    EXPECT_FALSE(Enabled(kViewGeomButton));
    // CREATE for the Geom file enables VIEW for it and Select for the Analysis file, but not yet
    // CREATE for the Analysis file.
    Click(kCreateGeomButton);
    EXPECT_TRUE(Enabled(kViewGeomButton));
    EXPECT_TRUE(Enabled(kSelectAnalysisButton));
    EXPECT_FALSE(Enabled(kCreateAnalysisButton));

    // Choosing the Analysis file enables its CREATE and VIEW; PREVIEW waits until that file has
    // been written.
    Click(kSelectAnalysisButton);
    EXPECT_EQ(Text(kAnalysisFileEdit), analysis);
    EXPECT_TRUE(Enabled(kCreateAnalysisButton));
    EXPECT_TRUE(Enabled(kViewAnalysisButton));
    EXPECT_FALSE(Enabled(kPreviewButton));

    Retype(kNmEdit, "10");  // typed after the Geom file was written
    Click(kCreateAnalysisButton);
    EXPECT_TRUE(Enabled(kPreviewButton));
    EXPECT_TRUE(Showing());
  });
  EXPECT_EQ(ReadFile(folder_ / "deck.geo"), ReadFile(kDeck));  // byte for byte
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0].caption, "Create Message");
  EXPECT_EQ(messages_[0].icon, MessageIcon::kInformation);
  EXPECT_EQ(messages_[0].text, " Created File:" + (folder_ / "deck.geo").string());  // typed names become full paths
  EXPECT_EQ(messages_[1].caption, "Kelvara Message");
  EXPECT_EQ(messages_[1].icon, MessageIcon::kInformation);
  EXPECT_EQ(messages_[1].text, "* Created VESTRA \"GeometryFile\":\n" + analysis);
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].title, "Select Vestra Input File");
  // Filter index 1 is the first entry, Data Files (*.dat), in the chooser's filter list.
  EXPECT_EQ(requests_[0].filter_index, 1);

  // The Analysis geometry file describes the Geom file on disk (NM 8: 18
  // nodes); the dialog's record keeps what the user typed since.
  const std::string text = ReadFile(analysis);
  // The title line "Deck" is followed by the node count 18 from the Geom file on disk, not by the
  // 22 that NM 10 would give.
  EXPECT_NE(text.find("\r\nDeck\r\n18   "), std::string::npos);
  EXPECT_EQ(records_.ps.NM, 10);
  // Row 2's elasticity 0.2E+09 from the deck is stored as 2e8 in single precision.
  EXPECT_EQ(records_.ps.Material(2)[kElasticityModulus], 2e8f);
}

TEST_F(MainDialog, FileErrorsKeepTheDialogAndTheValues) {
  bool open = false;
  Run([&] {
    TypeDeck();
    // The folder does not exist, so writing deck.geo fails and the Geom file is never created.
    NameGeomFile("no-such-folder/deck.geo");
    Click(kCreateGeomButton);
    // A typed Analysis name enables CREATE even though no Geom file exists, so the second error
    // comes from reading the Geom file CREATE needs.
    Retype(kAnalysisFileEdit, "out.dat");  // typed: CREATE is enabled without a Geom file
    Click(kCreateAnalysisButton);
    open = Showing();
  });
  EXPECT_TRUE(open);
  ASSERT_EQ(messages_.size(), 2u);
  for (const toolkit::MessageRequest& m : messages_) {
    EXPECT_EQ(m.caption, "Message");
    EXPECT_EQ(m.icon, MessageIcon::kError);
    // Either separator is accepted, since the path may be joined with the platform's own
    // separator.
    const bool named = m.text.find("no-such-folder/deck.geo") != std::string::npos ||
                       m.text.find("no-such-folder\\deck.geo") != std::string::npos;
    EXPECT_TRUE(named) << m.text;
  }
  EXPECT_FALSE(fs::exists(folder_ / "out.dat"));
  // Both failures leave the typed values in the record: NM 8 and the deck's title and force unit.
  EXPECT_EQ(records_.ps.NM, 8);
  EXPECT_TRUE(records_.ps.title.Trimmed() == "Deck");
  EXPECT_EQ(records_.ps.unit_force.Trimmed(), "kN");
}

TEST_F(MainDialog, LoadShowsEveryValue) {
  const std::string deck = Deck();
  answers_.push_back({true, deck});
  Run([&] {
    Click(kLoadButton);
    const struct {
      int id;
      const char* text;
    } shown[] = {
        {kTitleEdit, "Deck"},
        {kNmEdit, "8"},
        {kLmEdit, "6."},
        {kUnitLengthEdit, "m"},
        {kUnitAreaEdit, "m2"},
        {kUnitForceEdit, "kN"},
        {kFsEdit, "1.5"},
        {kFiEdit, "1.2"},
        {kHEdit, "4."},
        {kAreaUpperEdit, "0.2E-02"},
        {kAreaBottomEdit, "0.2E-02"},
        {kAreaHangerEdit, "0.5E-03"},
        {kTypeUpperEdit, "1"},
        {kTypeBottomEdit, "1"},
        {kTypeHangerEdit, "2"},
        {kH0Edit, "100."},
        {kMassDensityEdit, "7850."},
        {kElasticityEdit, "0.21E+09"},
        {kTensionEdit, "1600000."},
        {kCompressionEdit, "0."},
    };
    for (const auto& s : shown) EXPECT_EQ(Text(s.id), s.text) << s.id;
    // After loading, the material list selects row 1, whose elasticity 0.21E+09 is shown above.
    EXPECT_EQ(dialog_.GetInteger(kMaterialList, toolkit::Index::kSelection), 1);
    EXPECT_EQ(Text(kGeomFileEdit), deck);
    EXPECT_TRUE(Enabled(kSelectAnalysisButton));
    EXPECT_FALSE(Enabled(kCreateGeomButton));  // CREATE needs Select or a typed name
    // Choosing entry 2 shows row 2's own elasticity, so the edits follow the list selection.
    SelectEntry(2);
    EXPECT_EQ(Text(kElasticityEdit), "0.2E+09");
  });
  EXPECT_TRUE(messages_.empty());
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].title, "Select Old Geom File");
  // Filter index 4 is the "Geom Files" entry, *.geo, in the chooser's list.
  EXPECT_EQ(requests_[0].filter_index, 4);
  const ParameterSet& ps = records_.ps;
  EXPECT_EQ(ps.geom_file.Trimmed(), deck);
  EXPECT_EQ(ps.NM, 8);
  EXPECT_EQ(ps.material_rows, 2);
  EXPECT_EQ(ps.material_type_hanger, 2);
  EXPECT_EQ(records_.dialog.selected_row, 2);
  // Two bits are set, matching the two material rows that were loaded.
  EXPECT_EQ(records_.dialog.rows_applied, 0b11u);
}

TEST_F(MainDialog, LoadShowsEveryDigitOfALargeNm) {
  std::string text = ReadFile(kDeck);
  // The count 5 covers exactly CR, LF, "8", CR, LF, so only the NM line of the deck is replaced.
  text.replace(text.find("\r\n8\r\n"), 5, "\r\n12345\r\n");
  WriteFile(folder_ / "long.geo", text);
  answers_.push_back({true, (folder_ / "long.geo").string()});
  Run([&] {
    Click(kLoadButton);
    // Every one of the five digits must show; the edit may not shorten the value.
    EXPECT_EQ(Text(kNmEdit), "12345");
  });
  EXPECT_EQ(records_.ps.NM, 12345);
}

TEST_F(MainDialog, FailedLoadChangesNothing) {
  // The third line has the text x where a number is expected, so loading stops there.
  WriteFile(folder_ / "broken.geo", "Broken\r\n8\r\n1.5   x\r\n");
  answers_.push_back({true, (folder_ / "broken.geo").string()});
  Run([&] {
    // The typed NM, the title and the named file are the state a failed load must leave untouched.
    Type(kNmEdit, "5");
    NameGeomFile("mine.geo");
    Click(kLoadButton);
    EXPECT_EQ(Text(kNmEdit), "5");
    EXPECT_EQ(Text(kTitleEdit), "My Problem");
    EXPECT_FALSE(Enabled(kSelectAnalysisButton));
    EXPECT_TRUE(Showing());
  });
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].caption, "Message");
  EXPECT_EQ(messages_[0].icon, MessageIcon::kError);
  // rfind at position 0 checks that the message starts with the path followed by ":3: ", the line
  // where reading failed.
  EXPECT_EQ(messages_[0].text.rfind((folder_ / "broken.geo").string() + ":3: ", 0), 0u) << messages_[0].text;
  EXPECT_EQ(records_.ps.NM, 5);
  EXPECT_EQ(records_.ps.title.Trimmed(), "My Problem");
  EXPECT_EQ(records_.ps.geom_file.Trimmed(), (folder_ / "mine.geo").string());  // CREATE cannot hit the broken file
}

TEST_F(MainDialog, SelectAsksTheFileChooserAndEnables) {
  fs::create_directory(folder_ / "Dat");
  // The answer has no extension, so the chooser's default extension geo gives truss.geo.
  answers_.push_back({true, (folder_ / "Dat" / "truss").string()});     // new, no extension
  // An empty answer is a cancelled chooser, and it must keep the name chosen first.
  answers_.push_back({});                                               // cancelled
  const std::string chosen = (folder_ / "Dat" / "truss.geo").string();  // the Geom filter's extension
  Run([&] {
    Click(kSelectGeomButton);
    EXPECT_EQ(Text(kGeomFileEdit), chosen);
    EXPECT_TRUE(Enabled(kCreateGeomButton));
    EXPECT_TRUE(Enabled(kViewGeomButton));
    Click(kSelectGeomButton);
    EXPECT_EQ(Text(kGeomFileEdit), chosen);
  });
  EXPECT_EQ(records_.ps.geom_file.Trimmed(), chosen);
  // A successful choice makes the chosen file's folder the current folder.
  EXPECT_EQ(fs::current_path(), folder_ / "Dat");  // the chosen file's folder
  ASSERT_EQ(requests_.size(), 2u);
  const toolkit::FileRequest& first = requests_[0];
  EXPECT_EQ(first.title, "Select Geom File");
  EXPECT_EQ(first.filter_index, 4);
  EXPECT_EQ(first.default_extension, "geo");
  // The chooser opens in Dat under the current folder, which is still the test folder for this
  // first request.
  EXPECT_EQ(first.initial_folder, (folder_ / "Dat" / "").string());
  EXPECT_EQ(first.file_name, "");
  const std::vector<std::pair<std::string, std::string>> filters = {
      {"Data Files (*.dat)", "*.dat"}, {"Text Files (*.txt)", "*.txt"}, {"Fortran Files (*.f90;*.f)", "*.f90;*.f"},
      {"Geom Files", "*.geo"},         {"All files (*.*)", "*.*"},
  };
  ASSERT_EQ(first.filters.size(), filters.size());
  for (std::size_t i = 0; i < filters.size(); ++i) {
    EXPECT_EQ(first.filters[i].caption, filters[i].first);
    EXPECT_EQ(first.filters[i].pattern, filters[i].second);
  }
  EXPECT_EQ(requests_[1].file_name, chosen);
  // The first choice moved the current folder into Dat, so the second request opens in Dat under
  // it, giving Dat/Dat.
  EXPECT_EQ(requests_[1].initial_folder, (folder_ / "Dat" / "Dat" / "").string());
}

TEST_F(MainDialog, RefusedChoicesChangeNothing) {
  answers_.push_back({true, (folder_ / "no-such-folder" / "x.geo").string()});
  // 270 characters plus ".geo" pass the 260-character limit that the second message names.
  answers_.push_back({true, (folder_ / std::string(270, 'n')).string() + ".geo"});
  Run([&] {
    Click(kSelectGeomButton);
    Click(kSelectGeomButton);
    EXPECT_FALSE(Enabled(kCreateGeomButton));
    EXPECT_EQ(Text(kGeomFileEdit), "");
  });
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0].text, (folder_ / "no-such-folder").string() + ": the folder does not exist");
  EXPECT_NE(messages_[1].text.find("longer than 260 characters"), std::string::npos);
  EXPECT_TRUE(records_.ps.geom_file.IsBlank());
  // Neither refusal changes the current folder, unlike the successful choice in the test above.
  EXPECT_EQ(fs::current_path(), folder_);
}

TEST_F(MainDialog, TypedNamesEnableCreateOnly) {
  Run([&] {
    NameGeomFile("typed.geo");
    EXPECT_TRUE(Enabled(kCreateGeomButton));
    EXPECT_FALSE(Enabled(kViewGeomButton));
    Retype(kAnalysisFileEdit, "typed.dat");
    EXPECT_TRUE(Enabled(kCreateAnalysisButton));
    EXPECT_FALSE(Enabled(kViewAnalysisButton));
    // The 261-character name is refused instead of shortened, so analysis_file stays blank and the
    // flag records why.
    Retype(kAnalysisFileEdit, std::string(261, 'a'));  // too long: not cut to another name
  });
  EXPECT_EQ(records_.ps.geom_file.Trimmed(), (folder_ / "typed.geo").string());  // where it was typed
  EXPECT_TRUE(records_.ps.analysis_file.IsBlank());
  EXPECT_TRUE(records_.dialog.analysis_name_too_long);
}

TEST_F(MainDialog, ViewStartsTheEditorWithThePathAsItsOneArgument) {
  const std::string deck = Deck();
  const struct {
    const char* editor;  // KELVARA_EDITOR, or none
    const char* program;
  } cases[] = {
      {nullptr, kSystemEditor},
      {"'/opt/My Editor/edit'", "/opt/My Editor/edit"},  // quoted as for a shell; no shell runs it
      {"/opt/My\\ Editor/edit", "/opt/My Editor/edit"},
  };
  for (const auto& c : cases) {
    Reset();
    if (c.editor != nullptr) SetEnvironment("KELVARA_EDITOR", c.editor);
    answers_.push_back({true, deck});
    Run([&] {
      Click(kSelectGeomButton);
      Click(kViewGeomButton);
    });
    ASSERT_EQ(programs_.size(), 1u);
    EXPECT_EQ(programs_[0].program, c.program);
    // The path goes as one argument, so spaces in it cannot split it into several.
    EXPECT_EQ(programs_[0].arguments, std::vector<std::string>{deck});
    EXPECT_TRUE(messages_.empty());
  }
}

TEST_F(MainDialog, ViewSaysWhatFailed) {
  const std::string deck = Deck();
  answers_.push_back({true, deck});                            // Select
  answers_.push_back({true, deck});                            // LOAD
  answers_.push_back({true, (folder_ / "new.dat").string()});  // Select
  // This result makes the program start fail with the given system text, which the message below
  // quotes.
  program_result_ = {false, 0, false, "execvp: No such file or directory"};
  SetEnvironment("KELVARA_EDITOR", "no-such-editor");
  Run([&] {
    Click(kSelectGeomButton);
    Click(kViewGeomButton);
    Click(kLoadButton);  // enables Select for the Analysis geometry file
    Click(kSelectAnalysisButton);
    // The Analysis file was never created, so VIEW reports it missing and starts no program; only
    // one program ran.
    Click(kViewAnalysisButton);  // the file does not exist yet
  });
  ASSERT_EQ(programs_.size(), 1u);
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0].caption, "Message");
  EXPECT_EQ(messages_[0].icon, MessageIcon::kError);
  // The message names the file, the program, the system error and where the editor's name came
  // from.
  EXPECT_EQ(messages_[0].text, deck +
                                   ": cannot open it in the text editor: the program \"no-such-editor\" could not be "
                                   "started (execvp: No such file or directory).\nThe text editor is the program "
                                   "named by the environment variable KELVARA_EDITOR, which is set to "
                                   "\"no-such-editor\".");
  EXPECT_EQ(messages_[1].text,
            (folder_ / "new.dat").string() + ": the file does not exist; create it first with CREATE");
}

TEST_F(MainDialog, PreviewStartsTheProgramWithTheAbsolutePath) {
  Deck();
  const std::string preview = std::string("kelvara-preview") + kExecutableSuffix;
  // A minimal shell script marked as executable serves as the preview program found in the test
  // folder.
  WriteFile(folder_ / preview, "#!/bin/sh\n");
  fs::permissions(folder_ / preview, fs::perms::owner_all);
  Run([&] {
    NameGeomFile("deck.geo");
    // The name is relative, so PREVIEW must pass it on as a full path inside the test folder.
    Retype(kAnalysisFileEdit, "truss.dat");  // a relative name
    Click(kCreateAnalysisButton);
    Click(kPreviewButton);
  });
  ASSERT_EQ(programs_.size(), 1u);
  EXPECT_EQ(programs_[0].program, (folder_ / preview).string());
  EXPECT_EQ(programs_[0].arguments, std::vector<std::string>{(folder_ / "truss.dat").string()});
}

// A chosen file in a folder whose name is outside every single-byte code
// page: VIEW and PREVIEW find it and hand the programs its path unchanged
// (on Windows the path is UTF-8 in the dialog and must reach the system as
// the same characters, not byte by byte).
TEST_F(MainDialog, ViewAndPreviewFindFilesUnderANonAsciiFolder) {
  // The u8 literal keeps the folder name in UTF-8, so its characters do not depend on the system's
  // code page.
  const fs::path folder = folder_ / fs::path(u8"Zoë Brücke 桥");
  fs::create_directories(folder);
  fs::copy_file(kDeck, folder / "deck.geo");
  // TextOfPath gives the path as the dialog's text, which is what the programs must receive
  // unchanged.
  const std::string deck = TextOfPath(folder / "deck.geo");
  const std::string analysis = TextOfPath(folder / fs::path(u8"Brücke 桥.dat"));
  const std::string preview = std::string("kelvara-preview") + kExecutableSuffix;
  WriteFile(folder_ / preview, "#!/bin/sh\n");
  fs::permissions(folder_ / preview, fs::perms::owner_all);
  answers_.push_back({true, deck});      // Select
  answers_.push_back({true, deck});      // LOAD
  answers_.push_back({true, analysis});  // Select
  Run([&] {
    Click(kSelectGeomButton);
    Click(kViewGeomButton);
    Click(kLoadButton);
    Click(kSelectAnalysisButton);
    // CREATE must be able to write into the non-ASCII folder; the file check after the run
    // confirms it.
    Click(kCreateAnalysisButton);
    Click(kViewAnalysisButton);
    Click(kPreviewButton);
  });
  EXPECT_TRUE(fs::is_regular_file(folder / fs::path(u8"Brücke 桥.dat")));
  // Any failure to find or write a file would show an error box, so none is allowed here.
  for (const toolkit::MessageRequest& m : messages_) {
    EXPECT_NE(m.icon, MessageIcon::kError) << m.text;
  }
  ASSERT_EQ(programs_.size(), 3u);
  // KELVARA_EDITOR is cleared in SetUp, so VIEW starts the system editor.
  EXPECT_EQ(programs_[0].program, kSystemEditor);
  EXPECT_EQ(programs_[0].arguments, std::vector<std::string>{deck});
  EXPECT_EQ(programs_[1].arguments, std::vector<std::string>{analysis});
  EXPECT_EQ(programs_[2].program, TextOfPath(folder_ / preview));
  EXPECT_EQ(programs_[2].arguments, std::vector<std::string>{analysis});
}

TEST_F(MainDialog, AboutOnF1AndInTheMenu) {
  const struct {
    const char* how;
    std::function<void()> act;
  } cases[] = {
      {"F1 in an edit", [&] { PressKey(kNmEdit, Key::kF1); }},
      {"the menu", [&] { EXPECT_TRUE(driver_.ChooseAbout()); }},
  };
  for (const auto& c : cases) {
    Reset();
    Run(c.act);
    ASSERT_EQ(messages_.size(), 1u) << c.how;
    EXPECT_EQ(messages_[0].caption, "About Kelvara") << c.how;
    EXPECT_EQ(messages_[0].icon, MessageIcon::kInformation) << c.how;
    EXPECT_EQ(messages_[0].text, AboutText()) << c.how;
    // The text must begin with the program name and its version on the first line.
    EXPECT_EQ(messages_[0].text.rfind("Kelvara " KELVARA_VERSION "\n", 0), 0u) << c.how;
    // The F1 key pressed in the NM edit must not leave any value in NM.
    EXPECT_EQ(records_.ps.NM, 0) << c.how;  // F1 typed nothing
  }
}

// The dialog program's main routine answers file arguments before any dialog.
TEST_F(MainDialog, CommandLineStartWritesTheAnalysisFile) {
  Deck();
  std::ostringstream out;
  std::ostringstream errors;
  // With both names given, no dialog opens, the call returns 0, and the Analysis file ends with a
  // line naming itself.
  EXPECT_EQ(AnswerWithoutDialog(ParseCommandLine({"deck.geo", "out.dat"}), out, errors), 0);
  EXPECT_NE(ReadFile(folder_ / "out.dat").find("END_of_FILE: out.dat\r\n"), std::string::npos);

  // A Geom file that cannot be read returns 1 and leaves no missing.dat behind.
  EXPECT_EQ(AnswerWithoutDialog(ParseCommandLine({"missing.geo"}), out, errors), 1);
  EXPECT_FALSE(fs::exists(folder_ / "missing.dat"));
}

}  // namespace
}  // namespace kelvara::testing
