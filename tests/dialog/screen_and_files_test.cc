// SPDX-License-Identifier: MIT
// What the screen shows is what the files hold: number fields read whole or
// are refused by name, VESTRA Create asks before it writes from a Geom file
// that holds other values than the screen, material values typed without
// APPLY are not lost without a question, and every way of closing asks
// before unsaved values are lost.
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "model/geom_file.h"

namespace kelvara::testing {
namespace {

using toolkit::Answer;

const fs::path kDeck = fs::path(KELVARA_EXAMPLES) / "deck.geo";
const std::string kDiscard = "Discard the values not saved in a Geom file?";

class ScreenAndFiles : public DialogTest {
 protected:
  void Reset() {
    records_ = ProgramRecords{};
    records_.report = &report_;
    if (!records_.start_folder.TryAssign(folder_.string())) records_.start_folder.Clear();
    messages_.clear();
    questions_.clear();
    question_answers_.clear();
    choices_.clear();
    choice_answers_.clear();
    answers_.clear();
    for (const char* file : {"deck.geo", "out.dat", "truss.geo"}) fs::remove(folder_ / file);
    fs::copy_file(kDeck, folder_ / "deck.geo");
  }
  // Loads the example deck with LOAD from Old FILE and names out.dat.
  void LoadDeck() {
    answers_.push_back({true, (folder_ / "deck.geo").string()});
    Click(kLoadButton);
    NameGeomFile("deck.geo");
    Retype(kAnalysisFileEdit, "out.dat");
  }
  // The Parameter set a Geom file in the test folder loads to.
  ParameterSet Loaded(const char* file) {
    ParameterSet ps;
    EXPECT_TRUE(ps.geom_file.TryAssign((folder_ / file).string()));
    const Status s = LoadGeomFile(ps);
    EXPECT_TRUE(s.ok()) << s.ToString();
    return ps;
  }
  // The node count line of out.dat, which tells the model written.
  std::string CountsOfOut() {
    const std::string text = ReadFile(folder_ / "out.dat");
    const std::size_t title = text.find("\r\nDeck\r\n");
    if (title == std::string::npos) return "";
    const std::size_t start = title + 8;
    return text.substr(start, text.find("\r\n", start) - start);
  }
  std::string VestraQuestion() {
    return "The values on screen differ from those in the Geom file\n" + (folder_ / "deck.geo").string() +
           "\n\nSave them in it first?\n\nYes: CREATE the Geom file, then the VESTRA geometry file from it.\nNo: the "
           "VESTRA geometry file from the Geom file as it is.\nCancel: nothing is written.";
  }
  static std::string ApplyQuestion(int k) {
    return "The values typed for material type " + std::to_string(k) +
           " are not applied.\nApply them before the Geom file is written?\n\nYes: APPLY, then CREATE.\nNo: CREATE "
           "without them.\nCancel: nothing is written.";
  }
};

// A number field's text reads whole, with blanks around it, or CREATE
// refuses it by name in the Geom file reader's words and writes nothing;
// the text stays on screen.
TEST_F(ScreenAndFiles, NumberFieldsReadWholeOrCreateRefusesThem) {
  const struct {
    int id;
    const char* typed;
    const char* refusal;  // nullptr: read, and written as `value`
    float value;
  } cases[] = {
      {kHEdit, "4,5", "H (truss height) must be a number, not '4,5'", 0},
      {kNmEdit, "8x", "NM (number of modules) must be a whole number, not '8x'", 0},
      {kTypeHangerEdit, "2O", "the material type of the hangers must be a whole number, not '2O'", 0},
      {kFsEdit, "1.5.2", "FS (sag of the upper cable) must be a number, not '1.5.2'", 0},
      {kH0Edit, "3e", "H0 (pretensioning force) must be a number, not '3e'", 0},
      {kAreaUpperEdit, "0x10", "the area of the upper cable must be a number, not '0x10'", 0},
      {kLmEdit, "1e39", "LM (module length) is too large for a single-precision real: '1e39'", 0},
      {kNmEdit, "1.0", "NM (number of modules) must be a whole number, not '1.0'", 0},
      {kFiEdit, "1.5", nullptr, 1.5f},
      {kLmEdit, " 2", nullptr, 2},
      {kH0Edit, "2d2", nullptr, 200},
      {kFiEdit, ".5", nullptr, 0.5f},
      {kH0Edit, "1e3 ", nullptr, 1000},
      // Longer than its buffer of 24 characters: read whole, not cut.
      {kH0Edit, "0000000000000000000000000125", nullptr, 125},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Reset();
    Run([&] {
      TypeDeck();
      Retype(c.id, c.typed);
      NameGeomFile("truss.geo");
      Click(kCreateGeomButton);
      EXPECT_EQ(Text(c.id), c.typed);
    });
    if (c.refusal != nullptr) {
      EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.refusal});
      EXPECT_EQ(messages_[0].caption, "Message");
      EXPECT_EQ(messages_[0].icon, toolkit::MessageIcon::kError);
      EXPECT_FALSE(fs::exists(folder_ / "truss.geo"));
      continue;
    }
    ASSERT_EQ(messages_.size(), 1u) << MessageTexts().front();
    const ParameterSet written = Loaded("truss.geo");
    const float value = c.id == kFiEdit   ? written.FI
                        : c.id == kLmEdit ? written.LM
                        : c.id == kH0Edit ? written.H0
                                          : written.NM;
    EXPECT_EQ(value, c.value);
  }
}

// Every field that does not read gets its own box, in tab order; VESTRA
// Create and APPLY refuse alike and change nothing.
TEST_F(ScreenAndFiles, VestraCreateAndApplyRefuseTooAndNameEveryField) {
  Reset();
  const std::string deck = ReadFile(folder_ / "deck.geo");
  Run([&] {
    LoadDeck();
    Retype(kH0Edit, "1OO");
    Retype(kNmEdit, "8.");
    Click(kCreateAnalysisButton);
    Click(kCreateGeomButton);
    Retype(kElasticityEdit, "0,19E+09");
    Retype(kTensionEdit, "1.6e6");
    Click(kApplyButton);
    EXPECT_EQ(EntryText(1), "1");  // not marked
  });
  const std::vector<std::string> fields = {"NM (number of modules) must be a whole number, not '8.'",
                                           "H0 (pretensioning force) must be a number, not '1OO'"};
  std::vector<std::string> expected = fields;
  expected.insert(expected.end(), fields.begin(), fields.end());
  expected.push_back("the elasticity modulus of material row 1 must be a number, not '0,19E+09'");
  EXPECT_EQ(MessageTexts(), expected);
  EXPECT_TRUE(choices_.empty());
  EXPECT_FALSE(fs::exists(folder_ / "out.dat"));
  EXPECT_EQ(ReadFile(folder_ / "deck.geo"), deck);
  EXPECT_EQ(records_.ps.Material(1)[kElasticityModulus], 0.21e9f);
  EXPECT_EQ(records_.ps.Material(1)[kSigmaTension], 1600000);
}

// VESTRA Create with NM changed on screen and not saved asks first; each
// answer writes what it says. A screen that agrees with the file asks
// nothing.
TEST_F(ScreenAndFiles, VestraCreateAsksWhenTheScreenDiffersFromTheGeomFile) {
  // The count lines of the deck with NM 8 and with NM 10 (nodes and
  // elements first).
  const std::string eight = "18   23   2   0   4";
  const std::string ten = "22   29   2   0   4";
  const struct {
    const char* name;
    std::function<void()> change;
    std::vector<Answer> answers;
    bool asked;
    int nm_in_geom_file;
    std::string counts;  // of out.dat; empty: not written
    std::vector<std::string> messages;
  } cases[] = {
      {"Yes: CREATE, then the VESTRA file from it",
       [&] { Retype(kNmEdit, "10"); },
       {Answer::kYes},
       true,
       10,
       ten,
       {" Created File:" + (folder_ / "deck.geo").string(), ""}},
      {"No: from the Geom file as it is", [&] { Retype(kNmEdit, "10"); }, {Answer::kNo}, true, 8, eight, {""}},
      {"Cancel: nothing", [&] { Retype(kNmEdit, "10"); }, {Answer::kCancel}, true, 8, "", {}},
      {"Yes, but CREATE refuses: nothing",
       [&] {
         Retype(kNmEdit, "10");
         Retype(kHEdit, "2");
       },
       {Answer::kYes},
       true,
       8,
       "",
       {"Error: \"h\" must be >= \"fs + fi\"\nFS + FI = 1.5 + 1.2 = 2.7, more than H = 2"}},
      {"the same values, typed otherwise: no question",
       [&] {
         Retype(kNmEdit, "08");
         Retype(kHEdit, "4.000");
       },
       {},
       false,
       8,
       eight,
       {""}},
      {"a material value typed and not applied counts; Yes applies it",
       [&] { Retype(kElasticityEdit, "1.9e8"); },
       {Answer::kYes},
       true,
       8,
       eight,
       {" Created File:" + (folder_ / "deck.geo").string(), ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Run([&] {
      LoadDeck();
      c.change();
      choice_answers_.assign(c.answers.begin(), c.answers.end());
      Click(kCreateAnalysisButton);
      EXPECT_TRUE(Showing());
    });
    EXPECT_EQ(choices_, c.asked ? std::vector<std::string>{VestraQuestion()} : std::vector<std::string>{});
    EXPECT_EQ(Loaded("deck.geo").NM, c.nm_in_geom_file);
    if (c.counts.empty()) {
      EXPECT_FALSE(fs::exists(folder_ / "out.dat"));
    } else {
      EXPECT_EQ(CountsOfOut(), c.counts);
    }
    // The created-file message of the Analysis geometry file ends in the
    // file's name; only its beginning is compared here.
    std::vector<std::string> texts = MessageTexts();
    for (std::string& t : texts) {
      if (t.find("out.dat") != std::string::npos) t.clear();
    }
    EXPECT_EQ(texts, c.messages);
  }
  // Yes with a material value typed wrote it.
  EXPECT_EQ(Loaded("deck.geo").Material(1)[kElasticityModulus], 1.9e8f);
}

// What an engineer must be told about a model written all the same comes
// in one box after the file's own message, from CREATE and from VESTRA
// Create (once when VESTRA Create saved the screen first); the values are
// saved. The example deck gives none.
TEST_F(ScreenAndFiles, WarningsFollowTheCreatedMessageInOneBox) {
  const std::string warnings =
      "Written all the same; please check:\n\n\u2022 FS (sag of the upper cable) is 0.3 m, 1/160 of the span (48 m); a "
      "sag of 1/100 "
      "to 1/4 of the span is usual.";
  const std::string created = " Created File:" + (folder_ / "deck.geo").string();
  const struct {
    const char* name;
    std::function<void()> act;
    std::vector<std::string> messages;  // the Kelvara Message of out.dat as ""
  } cases[] = {
      {"the deck", [&] { Click(kCreateGeomButton); }, {created}},
      {"CREATE",
       [&] {
         Retype(kFsEdit, "0.3");
         Click(kCreateGeomButton);
       },
       {created, warnings}},
      {"CREATE, then VESTRA Create",
       [&] {
         Retype(kFsEdit, "0.3");
         Click(kCreateGeomButton);
         Click(kCreateAnalysisButton);
       },
       {created, warnings, "", warnings}},
      {"VESTRA Create saving the screen first",
       [&] {
         Retype(kFsEdit, "0.3");
         choice_answers_ = {Answer::kYes};
         Click(kCreateAnalysisButton);
       },
       {created, "", warnings}},
      {"VESTRA Create from a Geom file whose line holds decimal commas, as it is",
       [&] {
         std::string deck = ReadFile(folder_ / "deck.geo");
         deck.replace(deck.find("1.5   1.2   4.   6."), 19, "1,5   1,2   4,0   6,0");
         WriteFile(folder_ / "deck.geo", deck);
         choice_answers_ = {Answer::kNo};
         Click(kCreateAnalysisButton);
       },
       {"", "Written all the same; please check:\n\n\u2022 " + (folder_ / "deck.geo").string() +
                ":3: the line holds 8 values, but only the first 4 are read, as FS, FI, H and LM (1, 5, 1 and 2); "
                "the other 4 are ignored: decimal commas?\n\n\u2022 FS + FI is 6 m, more than H (1 m): the bottom "
                "cable rises above the upper cable, and the cables cross.\n\n\u2022 FI (rise of the bottom cable) "
                "is 5 m, 1/3.2 of the span (16 m); a rise of 1/100 to 1/4 of the span is usual."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Run([&] {
      LoadDeck();
      c.act();
    });
    std::vector<std::string> texts = MessageTexts();
    for (std::string& t : texts) {
      if (t.find("out.dat") != std::string::npos) t.clear();
    }
    EXPECT_EQ(texts, c.messages);
    if (texts.size() > 1) {
      EXPECT_EQ(messages_.back().caption, "Message");
      EXPECT_EQ(messages_.back().icon, toolkit::MessageIcon::kWarning);
    }
    if (c.messages.size() > 1 && c.messages.back() == warnings) {
      EXPECT_EQ(Loaded("deck.geo").FS, 0.3f);
    }
  }
}

// A material value typed without APPLY: CREATE asks whether to apply it
// first; closing in any way asks the discard question.
TEST_F(ScreenAndFiles, MaterialValuesNotAppliedAreNotLostSilently) {
  const struct {
    const char* name;
    Answer answer;
    float elasticity_written;  // 0: the Geom file is not written
    bool discard_asked_after;  // closing with Esc afterwards asks
  } creates[] = {
      {"Yes: applied, then written", Answer::kYes, 0.19e9f, false},
      {"No: written without it", Answer::kNo, 0.21e9f, true},
      {"Cancel: nothing", Answer::kCancel, 0, true},
  };
  for (const auto& c : creates) {
    SCOPED_TRACE(c.name);
    Reset();
    Run([&] {
      LoadDeck();
      fs::remove(folder_ / "deck.geo");
      Retype(kElasticityEdit, "0.19E+09");
      choice_answers_ = {c.answer};
      Click(kCreateGeomButton);
      EXPECT_EQ(EntryText(1), c.answer == Answer::kYes ? "1 +    " : "1");
      question_answers_ = {false};
      PressKey(0, Key::kEscape);
      EXPECT_EQ(Showing(), c.discard_asked_after);
    });
    EXPECT_EQ(choices_, std::vector<std::string>{ApplyQuestion(1)});
    if (c.elasticity_written == 0) {
      EXPECT_FALSE(fs::exists(folder_ / "deck.geo"));
    } else {
      EXPECT_EQ(Loaded("deck.geo").Material(1)[kElasticityModulus], c.elasticity_written);
    }
  }
}

// DONE, Enter in an edit, Esc and the close box all ask before values not
// saved in a Geom file are lost: changed values, a number that does not
// read, material values not applied. No keeps the dialog open; Yes closes
// it, DONE and Enter with id 1 after generating from the Geom file.
TEST_F(ScreenAndFiles, EveryWayOfClosingAsksBeforeUnsavedValuesAreLost) {
  const struct {
    const char* name;
    std::function<void()> change;
  } unsaved[] = {
      {"NM changed", [&] { Retype(kNmEdit, "10"); }},
      {"a number that does not read", [&] { Retype(kHEdit, "4,0"); }},
      {"a material value not applied", [&] { Retype(kElasticityEdit, "0.19E+09"); }},
      {"a material value not applied, on another entry",
       [&] {
         SelectEntry(2);
         Retype(kCompressionEdit, "-1");
       }},
  };
  const struct {
    const char* how;
    std::function<void()> close;
    int result;
  } closings[] = {
      {"DONE", [&] { Click(kDoneButton); }, 1},
      {"Enter in an edit", [&] { PressKey(kTitleEdit, Key::kEnter); }, 1},
      {"Esc", [&] { PressKey(0, Key::kEscape); }, 2},
  };
  for (const auto& c : closings) {
    SCOPED_TRACE(std::string("nothing unsaved, ") + c.how);
    Reset();
    EXPECT_EQ(Run([&] {
                LoadDeck();
                c.close();
              }),
              c.result);
    EXPECT_TRUE(questions_.empty());
  }
  for (const auto& u : unsaved) {
    for (const auto& c : closings) {
      SCOPED_TRACE(std::string(u.name) + ", " + c.how);
      Reset();
      bool open_after_no = false;
      const int result = Run([&] {
        LoadDeck();
        u.change();
        question_answers_ = {false, true};
        c.close();
        open_after_no = Showing();
        c.close();
        EXPECT_FALSE(Showing());
      });
      EXPECT_TRUE(open_after_no);
      EXPECT_EQ(result, c.result);
      EXPECT_EQ(questions_, (std::vector<std::string>{kDiscard, kDiscard}));
      EXPECT_TRUE(choices_.empty());
    }
  }
}

}  // namespace
}  // namespace kelvara::testing
