// SPDX-License-Identifier: MIT
// Field reading: the text-to-number rules, every edit reaching its field as
// the user types, values set by the program that run no callback, and the
// material table.
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "ui/field_reading.h"
#include "dialog_fixture.h"

namespace kelvara::testing {
namespace {

TEST(TextToNumber, Reals) {
  const float inf = std::numeric_limits<float>::infinity();
  static const struct {
    const char* text;
    float value;
  } cases[] = {
      {"1.5e3", 1500},
      {"2d2", 200},
      {".5", 0.5f},
      {"3e", 3},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {"1,5", 1},
      {"  -2.5", -2.5f},
      {"+7.", 7},
      {"1.2.3", 1.2f},
      {"e5", 0},
      {".", 0},
      {"-", 0},
      {"1e+", 1},
      {"5D-1", 0.5f},
      {"0.1", 0.1f},
      {"1e39", inf},
      {"-1e39", -inf},
      {"1e-400", 0},
      {"\t4", 4},
      {"1E+999999", inf},
      {"3.4028235e38", std::numeric_limits<float>::max()},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToReal(c.text), c.value) << c.text;
}

TEST(TextToNumber, Integers) {
  static const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"12", 12}, {"  -3", -3}, {"+4x", 4},           {"x4", 0},   {"", 0},
      {"1.9", 1}, {"-", 0},     {"9999999", 9999999}, {"0007", 7}, {"1 2", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToInteger(c.text), c.value) << c.text;
}

using FieldReading = DialogTest;

TEST_F(FieldReading, EveryEditReachesItsField) {
  Run([&] {
    Type(kNmEdit, "1");
    EXPECT_EQ(records_.ps.NM, 1);  // at every keystroke
    Type(kNmEdit, "2");
    EXPECT_EQ(records_.ps.NM, 12);
    Type(kLmEdit, "1.5e3");
    Type(kFsEdit, "2d2");
    Type(kFiEdit, ".5");
    Type(kHEdit, "3e");
    Type(kAreaUpperEdit, "12abc");
    Type(kAreaBottomEdit, "abc");
    Type(kAreaHangerEdit, "1,5");
    Type(kTypeUpperEdit, " 2");
    Type(kTypeBottomEdit, "12345678");  // read whole, past its buffer of 7
    Type(kTypeHangerEdit, "-4");
    Type(kH0Edit, std::string(24, '0') + "5x");  // does not read: its buffer of 24 does
    Retype(kTitleEdit, std::string(85, 'T'));
    Type(kUnitLengthEdit, std::string(25, 'u'));
    Type(kUnitAreaEdit, "m\u00b2");
    Type(kUnitForceEdit, "k\u20ac");  // outside Latin-1
  });
  const ParameterSet& ps = records_.ps;
  EXPECT_EQ(ps.LM, 1500);
  EXPECT_EQ(ps.FS, 200);
  EXPECT_EQ(ps.FI, 0.5f);
  EXPECT_EQ(ps.H, 3);
  EXPECT_EQ(ps.area_upper, 12);
  EXPECT_EQ(ps.area_bottom, 0);
  EXPECT_EQ(ps.area_hanger, 1);
  EXPECT_EQ(ps.material_type_upper, 2);
  EXPECT_EQ(ps.material_type_bottom, 12345678);
  EXPECT_EQ(ps.material_type_hanger, -4);
  EXPECT_EQ(ps.H0, 0);
  EXPECT_EQ(ps.title.View(), std::string(80, 'T'));
  EXPECT_EQ(ps.unit_length.View(), std::string(20, 'u'));
  EXPECT_EQ(ps.unit_area.Trimmed(), "m\xb2");  // one byte a character
  EXPECT_EQ(ps.unit_force.Trimmed(), "k");     // the Euro sign is refused, with a message
  EXPECT_EQ(MessageTexts().size(), 1u);
}

// Each text runs one character past its edit's buffer. A text field and a
// number that does not read whole (typed so far) read through the buffer:
// its last character counts, the one after it does not. APPLY reads the
// material edits whole.
TEST_F(FieldReading, EachEditReadsThroughItsBufferLength) {
  using NumberField = double (*)(const ParameterSet&);
  using TextField = std::string_view (*)(const ParameterSet&);
  const struct {
    int id;
    std::size_t buffer;
    NumberField number;  // reads 12 from blanks and "12x", 123 from blanks and "123" (material edits)
    TextField text;      // reads all but the last of the buffer's letters, and "b"
  } cases[] = {
      {kTitleEdit, 80, nullptr, [](const ParameterSet& p) { return p.title.View(); }},
      {kNmEdit, 7, [](const ParameterSet& p) -> double { return p.NM; }, nullptr},
      {kLmEdit, 24, [](const ParameterSet& p) -> double { return p.LM; }, nullptr},
      {kUnitLengthEdit, 20, nullptr, [](const ParameterSet& p) { return p.unit_length.View(); }},
      {kUnitAreaEdit, 20, nullptr, [](const ParameterSet& p) { return p.unit_area.View(); }},
      {kUnitForceEdit, 20, nullptr, [](const ParameterSet& p) { return p.unit_force.View(); }},
      {kFsEdit, 24, [](const ParameterSet& p) -> double { return p.FS; }, nullptr},
      {kFiEdit, 24, [](const ParameterSet& p) -> double { return p.FI; }, nullptr},
      {kHEdit, 24, [](const ParameterSet& p) -> double { return p.H; }, nullptr},
      {kAreaUpperEdit, 24, [](const ParameterSet& p) -> double { return p.area_upper; }, nullptr},
      {kAreaBottomEdit, 24, [](const ParameterSet& p) -> double { return p.area_bottom; }, nullptr},
      {kAreaHangerEdit, 24, [](const ParameterSet& p) -> double { return p.area_hanger; }, nullptr},
      {kTypeUpperEdit, 7, [](const ParameterSet& p) -> double { return p.material_type_upper; }, nullptr},
      {kTypeBottomEdit, 7, [](const ParameterSet& p) -> double { return p.material_type_bottom; }, nullptr},
      {kTypeHangerEdit, 7, [](const ParameterSet& p) -> double { return p.material_type_hanger; }, nullptr},
      {kH0Edit, 24, [](const ParameterSet& p) -> double { return p.H0; }, nullptr},
      // The material edits reach row 1 on APPLY.
      {kMassDensityEdit, 20, [](const ParameterSet& p) -> double { return p.Material(1)[kMassDensity]; }, nullptr},
      {kElasticityEdit, 20, [](const ParameterSet& p) -> double { return p.Material(1)[kElasticityModulus]; }, nullptr},
      {kTensionEdit, 20, [](const ParameterSet& p) -> double { return p.Material(1)[kSigmaTension]; }, nullptr},
      {kCompressionEdit, 20, [](const ParameterSet& p) -> double { return p.Material(1)[kSigmaCompression]; }, nullptr},
  };
  auto material = [](int id) { return id >= kMassDensityEdit && id <= kCompressionEdit; };
  auto typed = [&](const auto& c) {
    return c.number == nullptr ? std::string(c.buffer - 1, 'a') + "bc"
                               : std::string(c.buffer - 2, ' ') + (material(c.id) ? "123" : "12x");
  };
  Run([&] {
    SelectEntry(1);
    for (const auto& c : cases) Retype(c.id, typed(c).c_str());
    Click(kApplyButton);
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    if (c.number != nullptr) {
      EXPECT_EQ(c.number(records_.ps), material(c.id) ? 123 : 12);
    } else {
      EXPECT_EQ(c.text(records_.ps), std::string(c.buffer - 1, 'a') + "b");
    }
  }
}

// The files hold Latin-1: its last character, U+00FF, is stored as its one
// byte; U+0100 and beyond are refused by name, a character of four UTF-8
// bytes (typed as two UTF-16 units on Windows) named whole with no byte of
// it kept.
TEST_F(FieldReading, LatinOneEndsAtYWithDiaeresis) {
  const std::string why =
      ": Geom files and VESTRA geometry files hold Latin-1 characters only (letters such as \u00e4, \u00e9 or "
      "\u00df, and signs such as \u00b2, \u00b0 or \u00b5). It was left out.";
  const struct {
    int id;
    const char* typed;
    const char* shown;
    const char* stored;
    std::vector<std::string> messages;
  } cases[] = {
      {kTitleEdit, "\u00ff", "\u00ff", "\xff", {}},
      {kUnitForceEdit, "k\u00ff", "k\u00ff", "k\xff", {}},
      {kTitleEdit, "\u0100", "", "", {"The title cannot hold '\u0100'" + why}},
      {kUnitForceEdit, "k\u0100", "k", "k", {"A unit name cannot hold '\u0100'" + why}},
      {kTitleEdit, "a\U0001F600b", "ab", "ab", {"The title cannot hold '\U0001F600'" + why}},
      {kUnitLengthEdit, "m\U0001F600", "m", "m", {"A unit name cannot hold '\U0001F600'" + why}},
      // Kept characters whose Latin-1 bytes also read as UTF-8 stay as typed.
      {kTitleEdit, "\u00c3\u00bc\u20ac", "\u00c3\u00bc", "\xc3\xbc", {"The title cannot hold '\u20ac'" + why}},
  };
  Run([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.typed);
      messages_.clear();
      Retype(c.id, c.typed);
      EXPECT_EQ(Text(c.id), c.shown);
      const std::string_view stored = c.id == kTitleEdit       ? records_.ps.title.Trimmed()
                                      : c.id == kUnitForceEdit ? records_.ps.unit_force.Trimmed()
                                                               : records_.ps.unit_length.Trimmed();
      EXPECT_EQ(stored, c.stored);
      EXPECT_EQ(MessageTexts(), c.messages);
    }
  });
}

TEST_F(FieldReading, ProgramTextsRunNoCallback) {
  Run([&] {
    EXPECT_EQ(Text(kTitleEdit), "My Problem");
    EXPECT_EQ(records_.ps.title.Trimmed(), "My Problem");  // the start value, shown as it is saved
    Click(kLoadButton);                                    // cancelled: nothing changes
  });
  EXPECT_EQ(records_.ps.title.Trimmed(), "My Problem");
  EXPECT_EQ(records_.ps.geom_file.Trimmed(), "");
}

TEST_F(FieldReading, MaterialRowsShowApplyAndMark) {
  Run([&] {
    ASSERT_EQ(driver_.EntryCount(kMaterialList), 3);
    EXPECT_EQ(EntryText(1), "1");
    EXPECT_EQ(EntryText(3), "3");

    SelectEntry(2);  // never applied: zeros
    for (int id : {kMassDensityEdit, kElasticityEdit, kTensionEdit, kCompressionEdit}) EXPECT_EQ(Text(id), "0.");
    EXPECT_EQ(records_.dialog.selected_row, 2);

    ApplyRow(3, "7850", "2.1e8", "1.6e6", "-5");
    EXPECT_EQ(records_.ps.material_rows, 3);
    EXPECT_EQ(EntryText(3), "3 +    ");
    ApplyRow(2, "1", "2", "3", "4");
    EXPECT_EQ(records_.ps.material_rows, 3);  // never lowered
    EXPECT_EQ(EntryText(2), "2 +    ");
    EXPECT_EQ(EntryText(1), "1");

    // Typed but not applied: lost when another entry is selected.
    Retype(kMassDensityEdit, "999");
    SelectEntry(3);
    EXPECT_EQ(Text(kMassDensityEdit), "7850.");
    EXPECT_EQ(Text(kElasticityEdit), "0.21E+09");
    EXPECT_EQ(Text(kTensionEdit), "1600000.");
    EXPECT_EQ(Text(kCompressionEdit), "-5.");
    SelectEntry(2);
    EXPECT_EQ(Text(kMassDensityEdit), "1.");
  });
  const MaterialRow row3 = {7850, 2.1e8f, 1.6e6f, -5, 0, 0};
  const MaterialRow row2 = {1, 2, 3, 4, 0, 0};
  EXPECT_EQ(records_.ps.Material(3), row3);
  EXPECT_EQ(records_.ps.Material(2), row2);
  EXPECT_EQ(records_.ps.Material(1), MaterialRow{});
  EXPECT_EQ(records_.dialog.rows_applied, 0b110u);
}

TEST_F(FieldReading, ApplyWithoutSelectionChangesNothing) {
  Run([&] {
    Retype(kMassDensityEdit, "7850");
    Click(kApplyButton);
    EXPECT_EQ(EntryText(1), "1");
  });
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].caption, "Message");
  EXPECT_EQ(messages_[0].icon, toolkit::MessageIcon::kError);
  EXPECT_NE(messages_[0].text.find("Select a material type"), std::string::npos);
  EXPECT_EQ(records_.ps.material_rows, 0);
  EXPECT_EQ(records_.ps.Material(1), MaterialRow{});
  EXPECT_EQ(records_.dialog.rows_applied, 0u);
}

TEST_F(FieldReading, ValuesSetByTheProgramRunNoCallback) {
  Run([&] {
    dialog_.SetText(kNmEdit, "12");
    dialog_.SetInteger(kMaterialList, 2, toolkit::Index::kSelection);
    EXPECT_EQ(dialog_.GetInteger(kMaterialList, toolkit::Index::kSelection), 2);
    EXPECT_EQ(Text(kMassDensityEdit), "");  // OnFieldEdited did not show row 2
    dialog_.SetText(kGeomFileEdit, "set.geo");
    EXPECT_FALSE(Enabled(kCreateGeomButton));
    dialog_.SetLogical(kCreateGeomButton, true, toolkit::Index::kEnabled);
    EXPECT_TRUE(Enabled(kCreateGeomButton));
    EXPECT_EQ(dialog_.GetText(kNmEdit, 7), "12     ");
    EXPECT_EQ(dialog_.GetText(kTitleEdit, 4), "My P");
  });
  EXPECT_EQ(records_.ps.NM, 0);
  EXPECT_EQ(records_.dialog.selected_row, 0);
  EXPECT_TRUE(records_.ps.geom_file.IsBlank());
}

}  // namespace
}  // namespace kelvara::testing
