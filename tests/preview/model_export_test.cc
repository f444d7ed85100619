// SPDX-License-Identifier: MIT
// The exports of the model for other programs, the same code on every
// system: SHA-256, the DXF drawing, the CalculiX deck, writing them through
// AtomicFile, and the command line that asks for them. What the files mean
// to their readers is checked by the readers themselves (ezdxf and ccx, in
// check_dxf.py and check_calculix.py); these tests hold the rules that
// decide the content.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "io/file_system.h"
#include "io/files.h"
#include "preview/arguments.h"
#include "check/calculix_deck.h"
#include "exports/dxf_writer.h"
#include "exports/model_export.h"
#include "analysis_file/read_model.h"
#include "figures/figures.h"
#include "io/sha256.h"
#include "truss_files.h"

namespace kelvara::preview {
namespace {

AnalysisModel TestTruss() {
  AnalysisModel model;
  const Status s = ReadAnalysisText(testing::kTestTrussText, "t.dat", &model);
  EXPECT_TRUE(s.ok()) << s.ToString();
  return model;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lengths around 55/56 and 119/120 bytes matter because SHA-256 pads with one marker byte and
// an 8-byte length. At 55 bytes these just fill a 64-byte block. At 56 the length spills into a
// second block, and 119/120 repeat this one block later.
TEST(Sha256Test, KnownDigests) {
  const struct {
    std::string bytes;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrst"
       "u",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      // Around the block's end, where the length must move to a block of its own.
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(65, 'a'), "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
      {std::string(119, 'a'), "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
      {std::string(120, 'a'), "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // Each case is checked twice: once hashed in one call and once fed to the incremental hasher in
  // pieces, and both must give the listed digest.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.bytes.size()) + " bytes");
    EXPECT_EQ(Sha256Hex(c.bytes), c.digest);
    // The same bytes in uneven pieces give the same digest.
    Sha256 pieces;
    std::size_t at = 0;
    // The piece sizes run 1, 4, 13, 40, 24, 73, 26 and so on, always between 1 and 97, so pieces
    // straddle the 64-byte block boundaries at uneven places. The last substr is clamped to what
    // is left, and the loop ends once at passes the size.
    for (std::size_t piece = 1; at < c.bytes.size(); piece = piece * 3 % 97 + 1) {
      pieces.Update(std::string_view(c.bytes).substr(at, piece));
      at += piece;
    }
    EXPECT_EQ(HexDigest(pieces.Finish()), c.digest);
  }
  // Three rounds of every byte value make 768 bytes, including NUL and the values above 127, which
  // a signed char would hold as negative numbers.
  std::string all_bytes;
  for (int round = 0; round < 3; ++round) {
    for (int b = 0; b < 256; ++b) all_bytes += static_cast<char>(b);
  }
  EXPECT_EQ(Sha256Hex(all_bytes), "f3a25aa93aa2fbba28d79260535bbd6a5eb0fc1c24a8b0f04e12b484c1dfe363");
}

TEST(Sha256Test, OfAFile) {
  const std::string folder = testing::TempFolder();
  const std::string path = folder + "/bytes";
  ASSERT_TRUE(WriteFileAtomically(path, std::string(100000, 'a') + "\r\n\0end").ok());
  // The output is preset so the failure cases can show that a refused call leaves it as it was.
  std::string hex = "unchanged";
  ASSERT_TRUE(Sha256OfFile(path, &hex).ok());
  EXPECT_EQ(hex, Sha256Hex(testing::FileText(path)));

  // Each refusal message is the path, a colon and the reason. For a missing file the reason also
  // carries the system's error text.
  const struct {
    std::string path;
    std::string message;
  } refused[] = {
      {folder + "/none", folder + "/none: cannot open: No such file or directory"},
      {folder, folder + ": cannot read: it is a folder"},
  };
  for (const auto& c : refused) {
    hex = "unchanged";
    EXPECT_EQ(Sha256OfFile(c.path, &hex).ToString(), c.message);
    EXPECT_EQ(hex, "unchanged");
  }
}

// Unit names are matched ignoring case and surrounding spaces, in singular, plural and either
// spelling. The codes are 6 for metres, 5 centimetres, 4 millimetres, 2 feet and 1 inches.
// Anything else gives 0, including km, an area unit, an empty name and a trailing dot.
TEST(DxfTest, UnitsCadProgramsKnow) {
  const struct {
    const char* unit;
    int code;
  } cases[] = {
      {"m", 6},      {"M", 6},  {"metres", 6},     {"Meter", 6}, {" m ", 6},  {"cm", 5},      {"centimeters", 5},
      {"mm", 4},     {"MM", 4}, {"millimetre", 4}, {"ft", 2},    {"feet", 2}, {"foot", 2},    {"in", 1},
      {"inches", 1}, {"km", 0}, {"m2", 0},         {"?", 0},     {"", 0},     {"furlong", 0}, {"mm.", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    EXPECT_EQ(DxfUnitsCode(c.unit), c.code);
  }
}

// A byte that is not UTF-8 becomes the \U+FFFD escape, while a valid multi-byte sequence becomes
// one \U+ escape of four hex digits. Each percent sign becomes three, so "%%d" turns into six
// percent signs and d. A caret gets a space after it, and a tab becomes a space.
TEST(DxfTest, TextsKeepTheirCharactersLiterally) {
  const struct {
    std::string text;
    std::string dxf;
  } cases[] = {
      {"Deck 48 m", "Deck 48 m"},
      {"Br\xFC"
       "cke",
       "Br\\U+FFFDcke"},  // a byte that is not UTF-8 (the reader gives UTF-8)
      {"Br\xC3\xBC"
       "cke",
       "Br\\U+00FCcke"},  // UTF-8, as an edited file may
      {"\xE6\x9D\xB1", "\\U+6771"},
      {"50%", "50%%%"},
      {"%%d", "%%%%%%d"},
      {"a^b", "a^ b"},
      {"tab\there", "tab here"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DxfText(c.text), c.dxf);
  }
}

// The tags of a DXF file as (group code, value) pairs; fails the test where
// the file is not pairs of lines ended by CR LF.
std::vector<std::pair<int, std::string>> DxfTags(const std::string& text) {
  std::vector<std::pair<int, std::string>> tags;
  std::vector<std::string> lines;
  std::size_t at = 0;
  // Lines are split only at CR LF. A bare LF stays inside the value it belongs to, and text ending
  // without CR LF stops the parse with a failure.
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "a line without CR LF at byte " << at;
      return tags;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  // An odd count means a group code without a value. The loop bound then drops that last unpaired
  // line.
  EXPECT_EQ(lines.size() % 2, 0u);
  // std::stoi throws on a code line that is not a number, which ends the test with an error rather
  // than a failed expectation.
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) tags.emplace_back(std::stoi(lines[i]), lines[i + 1]);
  return tags;
}

// The header against the model: the length unit as $INSUNITS, inches and
// feet as English measure and every other unit as metric, and $HANDSEED the
// handle after the last one taken, with or without a title; every handle
// once.
TEST(DxfTest, HeaderFollowsTheModelAndHandlesAreUniqueBelowTheSeed) {
  const std::string folder = testing::TempFolder();
  const struct {
    int nm;
    bool meet;
    const char* unit;
    const char* title;
    const char* insunits;
    const char* measurement;
  } cases[] = {
      {4, false, "m", "Test truss", "6", "1"}, {6, true, "ft", "Test truss", "2", "0"},
      {31, false, "mm", "", "4", "1"},         {4, false, "Inches", "", "1", "0"},
      {6, true, "feet", "", "2", "0"},         {4, true, "cm", "Test truss", "5", "1"},
      {4, false, "furlong", "", "0", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.nm) + (c.meet ? " central node, " : " hangers, ") + c.unit + ", title '" + c.title +
                 "'");
    ParameterSet ps = testing::Truss(c.nm, c.meet);
    ps.unit_length.Assign(c.unit);
    ps.title.Assign(c.title);
    AnalysisModel model;
    ASSERT_TRUE(ReadModel(testing::WriteAnalysisFile(ps, folder, "t"), &model).ok());
    std::ostringstream out;
    WriteDxf(model, out);
    const auto tags = DxfTags(out.str());
    ASSERT_FALSE(tags.empty());
    EXPECT_EQ(tags.front(), std::pair(0, std::string("SECTION")));
    EXPECT_EQ(tags.back(), std::pair(0, std::string("EOF")));
    // A group 9 tag names a header variable and the tag after it is its value. The map keeps the
    // last value seen for each name.
    std::map<std::string, std::pair<int, std::string>> header;  // a variable's tag
    std::set<unsigned long long> handles;
    for (std::size_t i = 0; i < tags.size(); ++i) {
      if (tags[i].first == 9 && i + 1 < tags.size()) header[tags[i].second] = tags[i + 1];
      // 5 is an entry's handle, 105 a DIMSTYLE's; 5 after 9 is a header value.
      if ((tags[i].first == 5 || tags[i].first == 105) && tags[i - 1].first != 9) {
        EXPECT_TRUE(handles.insert(std::stoull(tags[i].second, nullptr, 16)).second) << "handle " << tags[i].second;
      }
    }
    EXPECT_EQ(header["$INSUNITS"], std::pair(70, std::string(c.insunits)));
    EXPECT_EQ(header["$MEASUREMENT"], std::pair(70, std::string(c.measurement)));
    ASSERT_FALSE(handles.empty());
    ASSERT_EQ(header["$HANDSEED"].first, 5);
    // $HANDSEED must be one above the largest handle used; with handles up to 2A the seed must be
    // 2B.
    EXPECT_EQ(std::stoull(header["$HANDSEED"].second, nullptr, 16), *handles.rbegin() + 1);
    // The title's texts: the units, and the title where there is one.
    std::vector<std::string> titles;
    for (std::size_t i = 0; i + 1 < tags.size(); ++i) {
      // Starting from a TITLE layer tag, every group 1 text is gathered up to the next group 0,
      // which begins the next entity.
      if (tags[i] == std::pair(8, std::string("TITLE"))) {
        for (std::size_t j = i; j < tags.size() && tags[j].first != 0; ++j) {
          if (tags[j].first == 1) titles.push_back(tags[j].second);
        }
      }
    }
    // Only what the drawing holds: lengths, no areas or forces.
    std::vector<std::string> wanted = {"Lengths in " + std::string(c.unit)};
    if (*c.title != '\0') wanted.push_back(c.title);
    EXPECT_EQ(titles, wanted);
  }
}

TEST(DxfTest, TextHeightFollowsTheModuleLength) {
  const std::string folder = testing::TempFolder();
  // The number heights must be a tenth of the module length, e.g. 0.5 for 5, 0.025 for 0.25 and 40
  // for 400. The tolerance scales with lm because the value passes through a float.
  for (const float lm : {5.0f, 0.25f, 400.0f}) {
    SCOPED_TRACE(lm);
    ParameterSet ps = testing::Truss(8, false);
    ps.LM = lm;
    AnalysisModel model;
    ASSERT_TRUE(ReadModel(testing::WriteAnalysisFile(ps, folder, "t"), &model).ok());
    std::ostringstream out;
    WriteDxf(model, out);
    std::map<std::string, std::set<double>> heights;  // of the texts on each layer
    std::string type, layer;
    for (const auto& [code, value] : DxfTags(out.str())) {
      // The latest group 0 value is remembered so that a group 40 is counted only inside a TEXT
      // entity.
      if (code == 0) type = value;
      // The element numbers of every family as one.
      if (code == 8) layer = value.rfind("ELEMENT_NUMBERS_", 0) == 0 ? "ELEMENT_NUMBERS" : value;
      if (code == 40 && type == "TEXT") heights[layer].insert(std::stod(value));
    }
    for (const char* numbers : {"NODE_NUMBERS", "ELEMENT_NUMBERS"}) {
      // Exactly one height per layer means every node number, and every element number of every
      // family, shares a single size.
      ASSERT_EQ(heights[numbers].size(), 1u) << numbers;
      EXPECT_NEAR(*heights[numbers].begin(), lm / 10.0, lm * 1e-7) << numbers;
    }
  }
}

// An entity of a DXF's ENTITIES section: its type, layer and group codes.
struct DxfEntity {
  std::string type, layer;
  std::map<int, std::string> values;              // the first value of each code
  std::vector<std::pair<int, std::string>> tags;  // every tag, in order
  // At parses the first value stored for a code as a double, or returns the default when the
  // entity has no such code. Values stay first-come because emplace never replaces an existing
  // key.
  double At(int code, double otherwise = 0) const {
    const auto it = values.find(code);
    return it == values.end() ? otherwise : std::stod(it->second);
  }
};

// Tags before the section named ENTITIES are skipped. From there each group 0 starts a new entity
// until ENDSEC, and the group 0 tags themselves are kept only as the type.
std::vector<DxfEntity> DxfEntities(const std::string& text) {
  std::vector<DxfEntity> entities;
  bool inside = false;
  for (const auto& [code, value] : DxfTags(text)) {
    if (code == 2 && value == "ENTITIES") inside = true;
    if (!inside) continue;
    if (code == 0) {
      if (value == "ENDSEC") break;
      entities.push_back({value, "", {}, {}});
    } else if (!entities.empty()) {
      if (code == 8) entities.back().layer = value;
      entities.back().values.emplace(code, value);
      entities.back().tags.emplace_back(code, value);
    }
  }
  return entities;
}

// Whether the segment from (x0, y0) to (x1, y1) enters the box.
bool SegmentEntersBox(double x0, double y0, double x1, double y1, double left, double bottom, double right,
                      double top) {
  // This is parametric clipping. The segment is x0 + t·d for t in [0, 1], and each axis narrows
  // that interval to where the segment lies between the box's sides. For (0,0)–(2,0) against x
  // 1..3 and y -1..1, x gives t in [0.5, 1], y (with d = 0) lies inside its band, so it enters.
  double t0 = 0, t1 = 1;
  const double d[2] = {x1 - x0, y1 - y0};
  const double lower[2] = {left - x0, bottom - y0}, upper[2] = {right - x0, top - y0};
  for (int k = 0; k < 2; ++k) {
    // A segment parallel to this axis never crosses the box's sides on it. It is out exactly when
    // its fixed coordinate lies outside the band.
    if (d[k] == 0) {
      if (lower[k] > 0 || upper[k] < 0) return false;
      continue;
    }
    double a = lower[k] / d[k], b = upper[k] / d[k];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    // An empty interval means no point of the segment is inside on both axes. Touching an edge
    // leaves t0 equal to t1 and still counts as entering.
    if (t0 > t1) return false;
  }
  return true;
}

// Every number a tenth of its height clear of the members and clear of the
// support symbols. A hanger's number lies between the cables, beside the
// hanger and within its height, or, where the hanger is too short for that,
// over the hanger's upper end; a long hanger has it beside.
TEST(DxfTest, NumbersKeepClearOfTheMembersAndSupports) {
  const std::string folder = testing::TempFolder();
  ParameterSet central = testing::Truss(12, true);  // as examples/central.geo
  central.LM = 4;
  central.FS = 1.2f;
  central.FI = 0.8f;
  central.H = 2;
  ParameterSet close = testing::Truss(20, false);  // hangers of 0.1 m at mid-span
  close.FS = 1.6f;
  close.FI = 1.3f;
  ParameterSet steep = testing::Truss(10, true);  // cables meeting at span/10 below the supports
  steep.FS = 5;
  steep.FI = 5;
  steep.H = 10;
  const struct {
    const char* name;
    ParameterSet ps;
  } cases[] = {{"central", central},
               {"close", close},
               {"steep", steep},
               {"deck", testing::DeckTruss(8)},
               {"long", testing::Truss(31, false)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnalysisModel model;
    ASSERT_TRUE(ReadModel(testing::WriteAnalysisFile(c.ps, folder, c.name), &model).ok());
    std::ostringstream out;
    WriteDxf(model, out);
    const std::vector<DxfEntity> entities = DxfEntities(out.str());
    std::vector<const DxfEntity*> numbers;
    // Each member and each stroke of a support symbol is held as a plain segment, labelled for the
    // failure message.
    struct Segment {
      std::string what;
      double x0, y0, x1, y1;
    };
    std::vector<Segment> members, supports;
    for (const DxfEntity& entity : entities) {
      if (entity.type == "LINE" &&
          (entity.layer == "UPPER_CABLE" || entity.layer == "BOTTOM_CABLE" || entity.layer == "HANGERS")) {
        members.push_back({entity.layer + " line", entity.At(10), entity.At(20), entity.At(11), entity.At(21)});
      }
      if (entity.layer == "SUPPORTS" && entity.type == "LINE") {
        supports.push_back({"support's line", entity.At(10), entity.At(20), entity.At(11), entity.At(21)});
      }
      if (entity.layer == "SUPPORTS" && entity.type == "LWPOLYLINE") {  // a closed triangle: its three sides
        std::vector<std::pair<double, double>> corners;
        // Each group 10 starts a new corner and the group 20 after it supplies that corner's y.
        for (const auto& [code, value] : entity.tags) {
          if (code == 10) corners.emplace_back(std::stod(value), 0);
          if (code == 20) corners.back().second = std::stod(value);
        }
        ASSERT_EQ(corners.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) {
          const auto& [x0, y0] = corners[k];
          const auto& [x1, y1] = corners[(k + 1) % 3];
          supports.push_back({"support's triangle", x0, y0, x1, y1});
        }
      }
      if (entity.type == "TEXT" &&
          (entity.layer == "NODE_NUMBERS" || entity.layer.rfind("ELEMENT_NUMBERS_", 0) == 0)) {
        numbers.push_back(&entity);
      }
    }
    ASSERT_EQ(members.size(), model.elements.size());
    // The count allows nine strokes for each support and assumes four supports.
    ASSERT_EQ(supports.size(), 4u * (3 + 6));  // the triangle, the base line and five hatch lines
    // The drawing must hold one number for each node and one for each element, with none missing
    // or doubled.
    ASSERT_EQ(numbers.size(), model.nodes.size() + model.elements.size());
    int beside = 0, over = 0;
    for (const DxfEntity* text : numbers) {
      // The text's box, digits 0.6 of the height wide, grown by the room it
      // keeps from the members, or less a margin that lets it touch a
      // support's stroke.
      const double h = text->At(40);
      const double width = 0.6 * h * static_cast<double>(text->values.at(1).size());
      // Groups 72 and 73 are the DXF horizontal and vertical justifications. When a text is
      // justified, its alignment point in groups 11 and 21 is the one that counts, so that point
      // is preferred over 10 and 20.
      const int across = static_cast<int>(text->At(72)), along = static_cast<int>(text->At(73));
      const double x = text->values.count(11) ? text->At(11) : text->At(10);
      const double y = text->values.count(21) ? text->At(21) : text->At(20);
      // Horizontal justification 1 (centre) moves the left edge back half the width and 2 (right)
      // a full width. Vertical 2 (middle) lowers the bottom by h/2 and 3 (top) by h, while 0 and 1
      // keep the bottom at y.
      const double left = x - across * width / 2, bottom = y - (along <= 1 ? 0 : (along - 1) * h / 2);
      // The negative margin for members grows the box by 0.1·h on every side, so a member must
      // keep that much room. The positive margin for supports shrinks the box by 0.05·h, so a
      // support's stroke may just touch the number.
      for (const auto& [lines, margin] : {std::pair(&members, -0.1 * h), std::pair(&supports, 0.05 * h)}) {
        for (const Segment& line : *lines) {
          EXPECT_FALSE(SegmentEntersBox(line.x0, line.y0, line.x1, line.y1, left + margin, bottom + margin,
                                        left + width - margin, bottom + h - margin))
              << text->layer << " " << text->values.at(1) << " at (" << x << ", " << y << ") crosses the " << line.what
              << " from (" << line.x0 << ", " << line.y0 << ") to (" << line.x1 << ", " << line.y1 << ")";
        }
      }
      // The placement rules below apply only to element numbers, and only to elements of group 3,
      // the hangers in these trusses.
      if (text->layer.rfind("ELEMENT_NUMBERS_", 0) != 0) continue;
      const AnalysisElement& el = model.Element(std::stoi(text->values.at(1)));
      if (el.group != 3) continue;
      const AnalysisNode& a = model.Node(el.node1);
      const AnalysisNode& b = model.Node(el.node2);
      const double top = std::max(a.y, b.y), low = std::min(a.y, b.y);
      SCOPED_TRACE("hanger " + text->values.at(1) + " from " + std::to_string(low) + " to " + std::to_string(top));
      // Beside means the whole text box lies within the hanger's height and starts right of the
      // hanger's x.
      if (bottom >= low && bottom + h <= top) {
        ++beside;
        EXPECT_GE(left, a.x);  // right of the hanger
      } else {
        // Otherwise the number must sit at or above the hanger's upper end, with its centre less
        // than two heights from the hanger's x.
        ++over;
        EXPECT_GE(bottom, top);
        EXPECT_LT(std::abs(left + width / 2 - a.x), 2 * h);
      }
      // A hanger at least four text heights long must always have its number beside it, never over
      // it.
      if (top - low >= 4 * h) {
        EXPECT_GE(bottom, low) << "a long hanger has its number beside it";
        EXPECT_LE(bottom + h, top) << "a long hanger has its number beside it";
      }
    }
    // The close case must show both placements, so that each branch above is actually exercised.
    if (std::string(c.name) == "close") {
      EXPECT_GT(over, 0);
      EXPECT_GT(beside, 0);
    }
  }
}

// The mass unit must match the force and length units. With kN and m it is t, so 7850 kg/m3 is
// scaled by 0.001 to 7.85 t/m3. With N and m it is kg, so 7.85 is taken as t/m3 and scaled by
// 1000. With N and mm it is t/mm3, and 7.85e-6 is taken as kg/mm3 and divided by 1000.
TEST(CalculixDeckTest, SelfWeightWhereTheUnitsGiveG) {
  const struct {
    const char* length;
    const char* area;
    const char* force;
    float density;
    bool included;
    double factor;
    std::string note;
  } cases[] = {
      {"m", "m2", "kN", 7850, true, 0.001,
       "Self weight: g = 9.81 m/s2 along -y; mass densities in t/m3, the file's (in kg/m3) divided by 1000."},
      {"m", "m2", "kN", 7.85f, true, 1, "Self weight: g = 9.81 m/s2 along -y; mass densities in t/m3, as in the file."},
      {"m", "m2", "N", 7850, true, 1, "Self weight: g = 9.81 m/s2 along -y; mass densities in kg/m3, as in the file."},
      {"M", "M2", "KN", 7850, true, 0.001,
       "Self weight: g = 9.81 m/s2 along -y; mass densities in t/m3, the file's (in kg/m3) divided by 1000."},
      {"m", "m2", "N", 7.85f, true, 1000,
       "Self weight: g = 9.81 m/s2 along -y; mass densities in kg/m3, the file's (in t/m3) multiplied by 1000."},
      {"mm", "mm2", "N", 7.85e-9f, true, 1,
       "Self weight: g = 9810 mm/s2 along -y; mass densities in t/mm3, as in the file."},
      {"mm", "mm2", "N", 7.85e-6f, true, 0.001,
       "Self weight: g = 9810 mm/s2 along -y; mass densities in t/mm3, the file's (in kg/mm3) divided by 1000."},
      {"mm", "mm2", "kN", 7.85e-9f, false, 1,
       "Self weight left out: forces are in kN; with lengths in mm only forces in N have a mass unit (t) that goes "
       "with them."},
      {"mm", "mm2", "N", 7850, false, 1,
       "Self weight left out: the mass densities are neither all in the range of t/mm3 nor all in that of kg/mm3 "
       "(with areas in mm2)."},
      {"ft", "ft2", "kip", 490, false, 1,
       "Self weight left out: lengths are in ft, neither in m nor in mm, so g has no value in the file's units."},
      {"", "m2", "kN", 7850, false, 1,
       "Self weight left out: lengths are in ?, neither in m nor in mm, so g has no value in the file's units."},
      {"m", "m2", "MN", 7850, false, 1,
       "Self weight left out: forces are in MN, neither in kN nor in N, so no mass unit goes with them."},
      {"m", "cm2", "kN", 7850, false, 1,
       "Self weight left out: the mass densities are neither all in the range of kg/m3 nor all in that of t/m3 "
       "(with areas in m2)."},
      {"m", "m2", "kN", 50, false, 1,
       "Self weight left out: the mass densities are neither all in the range of kg/m3 nor all in that of t/m3 "
       "(with areas in m2)."},
      {"m", "m2", "kN", 0, false, 1, "Self weight left out: no material in use has a mass density."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.length) + " " + c.area + " " + c.force + " " + std::to_string(c.density));
    AnalysisModel model = TestTruss();
    model.unit_length = c.length;
    model.unit_area = c.area;
    model.unit_force = c.force;
    // Each case changes only the mass density of the first material in the test truss.
    model.materials[0].values[kMassDensity] = c.density;
    const SelfWeight weight = SelfWeightOf(model);
    EXPECT_EQ(weight.included, c.included);
    EXPECT_EQ(weight.density_factor, c.factor);
    EXPECT_EQ(weight.note, c.note);
    std::ostringstream deck;
    ASSERT_TRUE(WriteCalculixDeck(model, {"t.dat", "", "not read"}, deck).ok());
    EXPECT_NE(deck.str().find("** " + c.note + "\n"), std::string::npos);
    const std::string gravity = c.length == std::string("mm") ? "9810." : "9.81";
    // The gravity line and the *DENSITY keyword must both appear exactly when self weight is
    // included, with 9810. for millimetres and 9.81 otherwise.
    EXPECT_EQ(deck.str().find("*DLOAD\nEALL, GRAV, " + gravity + ", 0., -1., 0.\n") != std::string::npos, c.included);
    EXPECT_EQ(deck.str().find("*DENSITY\n") != std::string::npos, c.included);
  }
}

TEST(CalculixDeckTest, PretensionOfTheWorkedExample) {
  const AnalysisModel model = TestTruss();
  // A cable's force is its horizontal component: element 1 runs from (5, 2.25)
  // to (0, 3), 5.0559371 long over 5 horizontally.
  EXPECT_NEAR(InitialAxialForce(model, 1), 101.11874208, 1e-6);
  EXPECT_NEAR(InitialAxialForce(model, 5), 100 * std::hypot(5.0, 0.75) / 5, 1e-6);
  EXPECT_EQ(InitialAxialForce(model, 9), 10);  // a hanger's is its axial force

  std::ostringstream out;
  ASSERT_TRUE(WriteCalculixDeck(model, {"t.dat", std::string(64, '0'), ""}, out).ok());
  const std::vector<std::string> lines = Lines(out.str());
  // The stress lines follow this keyword, eight for each element, so element 9 starts eight
  // elements in, at offset 65. Element 11 ends at offset 88.
  const auto start = std::find(lines.begin(), lines.end(), "*INITIAL CONDITIONS, TYPE=STRESS");
  ASSERT_NE(start, lines.end());
  // Eight integration points each; element 1's uniaxial stress N / A along
  // (-0.98894, 0.14834) as global components, element 9's along y.
  const struct {
    int line;
    int element, point;
    double sxx, syy, sxy;
  } cases[] = {
      {1, 1, 1, 49446.81529481717, 1112.5533441333862, -7417.022294222575},
      {8, 1, 8, 49446.81529481717, 1112.5533441333862, -7417.022294222575},
      {65, 9, 1, 0, 19999.999050051018, 0},  // 10 / 0.5E-03 as a float
      {88, 11, 8, 0, 19999.999050051018, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(start[c.line]);
    int element = 0, point = 0;
    double v[6] = {};
    // The six stress values follow the CalculiX order xx, yy, zz, xy, xz, yz. So v[3] is the shear
    // in the plane, and the three out-of-plane values must be zero.
    ASSERT_EQ(std::sscanf(start[c.line].c_str(), "%d, %d, %lf, %lf, %lf, %lf, %lf, %lf", &element, &point, &v[0], &v[1],
                          &v[2], &v[3], &v[4], &v[5]),
              8);
    EXPECT_EQ(element, c.element);
    EXPECT_EQ(point, c.point);
    EXPECT_NEAR(v[0], c.sxx, 1e-5);
    EXPECT_NEAR(v[1], c.syy, 1e-5);
    EXPECT_NEAR(v[3], c.sxy, 1e-5);
    EXPECT_EQ(v[2], 0);
    EXPECT_EQ(v[4], 0);
    EXPECT_EQ(v[5], 0);
  }
  EXPECT_EQ(start[89], "**");  // 11 elements, 8 lines each
}

TEST(CalculixDeckTest, HeaderNamesItsSourceAndKeepsOutsideTextInComments) {
  AnalysisModel model = TestTruss();
  // The title carries a newline followed by a keyword-like line, to check that nothing from
  // outside can start a line of its own in the deck.
  model.title = "*STEP\nBr\u00fccke";
  std::ostringstream out;
  ASSERT_TRUE(WriteCalculixDeck(model, {"a\nb.dat", "0123", ""}, out).ok());
  const std::vector<std::string> lines = Lines(out.str());
  ASSERT_GT(lines.size(), 30u);
  // The newline in the source name is written as '?', so that name cannot break out of the comment
  // line.
  EXPECT_EQ(lines[0], "** CalculiX input deck written by Kelvara " KELVARA_VERSION " from a?b.dat");
  EXPECT_EQ(lines[1], "** SHA-256 of a?b.dat: 0123");
  // In the comment lines the title keeps its UTF-8 bytes, and only the newline becomes '?'.
  EXPECT_EQ(lines[2],
            "** Title: *STEP?Br\xC3\xBC"
            "cke");
  EXPECT_EQ(lines[3], "** Cables connected with hangers; 10 nodes, 11 elements");
  // No line but the heading's text and the data may leave the comments
  // before the first keyword, and the heading cannot pass for one.
  const auto heading = std::find(lines.begin(), lines.end(), "*HEADING");
  ASSERT_NE(heading, lines.end());
  // Every line before *HEADING must start with "**", so ccx reads none of them as a keyword or as
  // data.
  for (auto it = lines.begin(); it != heading; ++it) EXPECT_EQ(it->substr(0, 2), "**") << *it;
  // Under *HEADING the title is plain text. Its newline and the two-byte ü each become a single
  // '?'.
  EXPECT_EQ(heading[1], "Title: *STEP?Br?cke");
  EXPECT_EQ(heading[2], "** Nodes: the truss in the x-y plane.");
  EXPECT_EQ(heading[3], "*NODE, NSET=NALL");
}

TEST(CalculixDeckTest, RefusesWhatCcxCannotSolve) {
  const struct {
    const char* what;
    void (*change)(AnalysisModel&);
    std::string message;
  } cases[] = {
      {"no area", [](AnalysisModel& m) { m.groups[2].area = 0; },
       "a truss element needs a positive area; group 3 (Hangers) has 0."},
      {"no modulus", [](AnalysisModel& m) { m.materials[0].values[kElasticityModulus] = -1; },
       "a truss element needs a positive elasticity modulus; material 1 has -1."},
      {"no length", [](AnalysisModel& m) { m.nodes[1] = m.nodes[0]; },
       "a truss element needs a length; element 9 has none: nodes 1 and 2 lie at one place"},
      {"vertical cable", [](AnalysisModel& m) { m.nodes[0].x = 0; },
       "a cable's initial force is its horizontal force, which a vertical element cannot carry; element 1 "
       "(Upper cable) is vertical"},
  };
  const std::string folder = testing::TempFolder();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AnalysisModel model = TestTruss();
    c.change(model);
    EXPECT_EQ(DeckRefusal(model).ToString(), c.message);
    std::ostringstream out;
    EXPECT_EQ(WriteCalculixDeck(model, {}, out).ToString(), c.message);
    // A refused deck writes nothing, not even its header lines.
    EXPECT_EQ(out.str(), "");
    // The export refuses it before touching the file.
    const std::string path = folder + "/t.inp";
    ASSERT_TRUE(WriteFileAtomically(path, "old").ok());
    EXPECT_EQ(WriteModelExport(model, path, {}).ToString(), "cannot export to " + path + ": " + c.message);
    EXPECT_EQ(testing::FileText(path), "old");
    // The folder must still hold only t.inp, so no temporary file is left behind by the refused
    // export.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
  }
}

TEST(ModelExportTest, WritesTheFilesTheWritersMake) {
  const std::string folder = testing::TempFolder();
  const std::string dat = testing::WriteAnalysisFile(testing::Truss(6, true), folder, "truss");
  AnalysisModel model;
  ASSERT_TRUE(ReadModel(dat, &model).ok());

  ExportOptions options;
  options.source = dat;
  ExportOutcome outcome;
  // The writer is chosen by the extension regardless of case, so t.DXF gets the DXF drawing. The
  // file must hold exactly the bytes the writer produces.
  ASSERT_TRUE(WriteModelExport(model, folder + "/t.DXF", options, &outcome).ok());
  std::ostringstream dxf;
  WriteDxf(model, dxf);
  EXPECT_EQ(testing::FileText(folder + "/t.DXF"), dxf.str());
  EXPECT_EQ(outcome.note, "");

  ASSERT_TRUE(WriteModelExport(model, folder + "/check.inp", options, &outcome).ok());
  std::ostringstream deck;
  // The deck names its source by file name alone and carries the SHA-256 of the source file's
  // bytes.
  ASSERT_TRUE(WriteCalculixDeck(model, {"truss.dat", Sha256Hex(testing::FileText(dat)), ""}, deck).ok());
  EXPECT_EQ(testing::FileText(folder + "/check.inp"), deck.str());
  EXPECT_EQ(outcome.note, "");

  // A deck named like the file gets a warning that ccx's results would
  // replace it.
  ASSERT_TRUE(WriteModelExport(model, folder + "/truss.inp", options, &outcome).ok());
  EXPECT_EQ(testing::FileText(folder + "/truss.inp"), deck.str());
  EXPECT_EQ(outcome.note,
            "ccx writes its results to truss.dat, over the file of that name; give the deck another name to keep it");

  // A source that is gone, or no longer holds the model, gets no SHA-256 but
  // the reason; the deck is still written.
  const struct {
    std::string source;
    std::string line;
  } sources[] = {
      {folder + "/gone.dat",
       "** SHA-256 of gone.dat: not given: " + folder + "/gone.dat: cannot open: No such file or directory"},
      {testing::WriteAnalysisFile(testing::Truss(4, true), folder, "other"),
       "** SHA-256 of other.dat: not given: the file has changed since the model was read"},
      {"", "** SHA-256 of (not named): not given: no file was named"},
  };
  for (const auto& c : sources) {
    SCOPED_TRACE(c.source);
    options.source = c.source;
    ASSERT_TRUE(WriteModelExport(model, folder + "/check.inp", options, &outcome).ok());
    EXPECT_EQ(Lines(testing::FileText(folder + "/check.inp"))[1], c.line);
  }
  // The file the model was read from is never written over, whatever its
  // name and however it is spelt.
  const std::string source_text = testing::FileText(dat);
  for (const std::string& name : {folder + "/model.inp", folder + "/model.dxf"}) {
    ASSERT_TRUE(WriteFileAtomically(name, source_text).ok());
    // The second spelling passes through "/./", so the source is recognised by the file it points
    // to, not by comparing the path text.
    for (const std::string& spelling : {name, folder + "/./" + TextOfPath(PathFromText(name).filename())}) {
      SCOPED_TRACE(spelling);
      options.source = name;
      // The model.dxf case shows that the check applies to the drawing as well as to the deck.
      EXPECT_EQ(WriteModelExport(model, spelling, options, &outcome).ToString(),
                "cannot export to " + spelling + ": it is the file the model was read from");
      EXPECT_EQ(testing::FileText(name), source_text);
    }
  }
  // A path into a folder that does not exist fails as a write error. Only the prefix is compared,
  // since the reason text that follows is not fixed here.
  const std::string prefix = "cannot write " + folder + "/no/t.dxf: ";
  EXPECT_EQ(WriteModelExport(model, folder + "/no/t.dxf", options, &outcome).ToString().substr(0, prefix.size()),
            prefix);
}

// The command-line export must return 0 in each case below.
TEST(ModelExportTest, CommandLineExportNamesTheFileAndWarnsOfClashes) {
  const std::string folder = testing::TempFolder();
  const std::string dat = testing::WriteAnalysisFile(testing::Truss(4, false), folder, "t");
  const std::string geo = folder + "/t.geo";
  const struct {
    std::string source;
    std::string deck;
    std::string errors;
  } cases[] = {
      {dat, folder + "/check.inp", ""},
      {geo, folder + "/check.inp", ""},
      {dat, folder + "/t.inp",
       "kelvara-preview: " + folder +
           "/t.inp: ccx writes its results to t.dat, over the file of that name; give the deck another name to "
           "keep it\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source + " " + c.deck);
    PreviewArguments args;
    args.file = c.source;
    args.export_to = c.deck;
    args.exporting = true;
    std::ostringstream errors;
    EXPECT_EQ(ExportFromCommandLine(args, WriteModelExport, errors), 0);
    EXPECT_EQ(errors.str(), c.errors);
    const std::string name = TextOfPath(PathFromText(c.source).filename());
    const std::vector<std::string> lines = Lines(testing::FileText(c.deck));
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines[0], "** CalculiX input deck written by Kelvara " KELVARA_VERSION " from " + name);
    EXPECT_EQ(lines[1], "** SHA-256 of " + name + ": " + Sha256Hex(testing::FileText(c.source)));
  }
}

}  // namespace
}  // namespace kelvara::preview
