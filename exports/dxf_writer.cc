// SPDX-License-Identifier: MIT
#include "exports/dxf_writer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <vector>

#include "io/text_encoding.h"
#include "figures/summary.h"

namespace kelvara::preview {
namespace {

// Texts are a tenth of the module length high; a unit of the preview's
// symbols (a pixel, where a number is kNumberPixels high) scales with them.
constexpr double kTextPerModule = 0.1;
// The width of a digit, as a fraction of the text height (CAD fonts run
// from about 0.5 to 0.6).
constexpr double kDigitWidth = 0.6;
constexpr int kInk = 7;  // black on white, white on black
// The member families' layer colours, in group order (and again for a file
// of more groups): mid-tones that stand out at least 3.8:1 against both a
// white and a black background, the two CAD programs are used on: blue
// (0, 127, 255), red (255, 0, 0), green (0, 127, 0), then violet, ochre
// and teal.
constexpr int kFamilyColours[] = {150, 1, 94, 200, 42, 134};

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A real as DXF reads it: at most 10 significant digits, always with a
// decimal point, never a locale's.
std::string RealText(const char* first, const char* last) {
  const std::string_view text(first, static_cast<std::size_t>(last - first));
  if (text.find('.') != std::string_view::npos) return std::string(text);
  const std::size_t e = std::min(text.find('e'), text.size());
  return std::string(text.substr(0, e)) + ".0" + std::string(text.substr(e));
}

std::string Real(double v) {
  if (!std::isfinite(v) || std::abs(v) < 1e-300) v = 0;
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 10);
  return ec == std::errc() ? RealText(text, end) : std::string("0.0");
}

// A coordinate of the file, digit for digit: the shortest text that reads
// back as the same single-precision value.
std::string Coordinate(float v) {
  if (!std::isfinite(v)) v = 0;
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
  return ec == std::errc() ? RealText(text, end) : std::string("0.0");
}

std::string Hex(std::uint64_t v) {
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, v, 16);
  std::string s(text, end);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The code points of UTF-8 text (NextCharacter, io/text_encoding.h: a byte
// that starts no valid sequence is U+FFFD); never a surrogate or a value
// beyond U+10FFFF.
std::vector<char32_t> CodePoints(std::string_view utf8) {
  std::vector<char32_t> points;
  for (std::size_t i = 0; i < utf8.size();) points.push_back(NextCharacter(utf8, &i));
  return points;
}

// Where a TEXT sits relative to its point.
enum class Across { kLeft = 0, kCentre = 1, kRight = 2 };
enum class Along { kBaseline = 0, kBottom = 1, kMiddle = 2, kTop = 3 };

// The file's text, gathered in pieces of about kPiece bytes and handed to
// the stream a piece at a time.
class DxfOut {
 public:
  explicit DxfOut(std::ostream& out) : out_(out) { text_.reserve(kPiece + 4096); }

  void Tag(int code, std::string_view value) {
    char head[8];
    const auto [end, ec] = std::to_chars(head, head + sizeof head, code);
    static_cast<void>(ec);
    const std::size_t digits = static_cast<std::size_t>(end - head);
    if (digits < 3) text_.append(3 - digits, ' ');
    text_.append(head, digits);
    text_ += "\r\n";
    text_ += value;
    text_ += "\r\n";
    if (text_.size() >= kPiece) Flush();
  }
  void Flush() {
    out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    text_.clear();
  }
  void Int(int code, std::int64_t v) { Tag(code, std::to_string(v)); }
  void Double(int code, double v) { Tag(code, Real(v)); }
  void Point(int code, double x, double y) {
    Double(code, x);
    Double(code + 10, y);
    Double(code + 20, 0);
  }
  void Point(int code, const AnalysisNode& node) {
    Tag(code, Coordinate(node.x));
    Tag(code + 10, Coordinate(node.y));
    Double(code + 20, 0);
  }

 private:
  static constexpr std::size_t kPiece = 1 << 16;
  std::ostream& out_;
  std::string text_;
};

// Handles are numbered in the order records take them; $HANDSEED, written
// first, is the number after the last one.
struct Handles {
  std::uint64_t next = 1;
  std::uint64_t Take() { return next++; }
};

struct Layer {
  std::string name;
  int colour;
};

class DxfDrawing {
 public:
  DxfDrawing(const AnalysisModel& model, std::ostream& out) : model_(model), out_(out) {}

  void Write();

 private:
  double ModuleLength() const;
  std::int64_t EntityCount() const;
  void Header();
  void Tables();
  void Table(const char* name, std::uint64_t handle, int entries);
  void TableEntry(const char* type, std::uint64_t owner, const char* subclass, std::string_view name);
  void Blocks();
  void Entities();
  void Objects();
  void EntityStart(const char* type, const std::string& layer, const char* subclass);
  void Line(const std::string& layer, double x0, double y0, double x1, double y1);
  void Text(const std::string& layer, double x, double y, double height, std::string_view text, Across across,
            Along along);

  const AnalysisModel& model_;
  DxfOut out_;
  Extent extent_;
  double h_ = 1;                                   // the numbers' height
  double sheet_width_ = 420, sheet_height_ = 297;  // an A3 sheet in the drawing's unit
  std::vector<Layer> layers_;
  std::string title_, units_;

  Handles handles_;
  std::uint64_t vport_table_ = 0, ltype_table_ = 0, layer_table_ = 0, style_table_ = 0, view_table_ = 0, ucs_table_ = 0,
                appid_table_ = 0, dimstyle_table_ = 0, block_table_ = 0;
  std::uint64_t model_space_ = 0, paper_space_ = 0, model_layout_ = 0, paper_layout_ = 0;
  std::uint64_t root_dictionary_ = 0, group_dictionary_ = 0, layout_dictionary_ = 0;
  std::uint64_t first_entity_ = 0;
};

double DxfDrawing::ModuleLength() const {
  std::vector<double> lengths;
  lengths.reserve(model_.elements.size());
  for (const AnalysisElement& el : model_.elements) {
    const double dx = std::abs(double{model_.Node(el.node2).x} - double{model_.Node(el.node1).x});
    if (dx > 0) lengths.push_back(dx);
  }
  if (!lengths.empty()) {
    auto middle = lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2);
    std::nth_element(lengths.begin(), middle, lengths.end());
    return *middle;
  }
  const double size = std::max(extent_.x1 - extent_.x0, extent_.y1 - extent_.y0);
  return size > 0 ? size / 20 : 1;
}

std::int64_t DxfDrawing::EntityCount() const {
  const std::int64_t supports = std::max(0, model_.support_last - model_.support_first + 1);
  const std::int64_t symbol = 2 + 5;  // the triangle, the base line and five hatch lines
  return 2 * static_cast<std::int64_t>(model_.elements.size()) + 2 * static_cast<std::int64_t>(model_.nodes.size()) +
         supports * symbol + (title_.empty() ? 1 : 2);
}

void DxfDrawing::Write() {
  extent_ = NodeExtent(model_);
  h_ = ModuleLength() * kTextPerModule;
  static const struct {
    int code;
    double millimetres;
  } kUnitSizes[] = {{1, 25.4}, {2, 304.8}, {4, 1}, {5, 10}, {6, 1000}};
  for (const auto& u : kUnitSizes) {
    if (u.code == DxfUnitsCode(model_.unit_length)) {
      sheet_width_ = 420 / u.millimetres;
      sheet_height_ = 297 / u.millimetres;
    }
  }
  title_ = DxfText(model_.title);
  auto unit = [](const std::string& u) { return u.empty() ? std::string("?") : DxfText(u); };
  units_ = "Lengths in " + unit(model_.unit_length);

  // Layer 0, a layer per group, the other parts, and the element numbers
  // of each group on a layer of the group's colour.
  const std::size_t groups = model_.groups.size();
  auto colour = [](std::size_t g) { return kFamilyColours[(g - 1) % std::size(kFamilyColours)]; };
  layers_.push_back({"0", kInk});
  for (std::size_t g = 1; g <= groups; ++g) {
    layers_.push_back({GroupKeyword(model_, static_cast<std::int32_t>(g)), colour(g)});
  }
  for (const char* name : {"NODES", "SUPPORTS", "NODE_NUMBERS"}) layers_.push_back({name, kInk});
  for (std::size_t g = 1; g <= groups; ++g) {
    layers_.push_back({"ELEMENT_NUMBERS_" + GroupKeyword(model_, static_cast<std::int32_t>(g)), colour(g)});
  }
  layers_.push_back({"TITLE", kInk});

  for (std::uint64_t* table :
       {&vport_table_, &ltype_table_, &layer_table_, &style_table_, &view_table_, &ucs_table_, &appid_table_,
        &dimstyle_table_, &block_table_, &model_space_, &paper_space_, &model_layout_, &paper_layout_,
        &root_dictionary_, &group_dictionary_, &layout_dictionary_}) {
    *table = handles_.Take();
  }
  // Table entries, block begins and ends take the handles after these (in
  // the order they are written); the entities follow them.
  const std::uint64_t table_entries = 1 + 3 + layers_.size() + 1 + 1 + 1;
  first_entity_ = handles_.next + table_entries + 4;

  Header();
  out_.Tag(0, "SECTION");
  out_.Tag(2, "CLASSES");
  out_.Tag(0, "ENDSEC");
  Tables();
  Blocks();
  Entities();
  Objects();
  out_.Tag(0, "EOF");
  out_.Flush();
}

void DxfDrawing::Header() {
  const int units = DxfUnitsCode(model_.unit_length);
  out_.Tag(0, "SECTION");
  out_.Tag(2, "HEADER");
  out_.Tag(9, "$ACADVER");
  out_.Tag(1, "AC1015");
  out_.Tag(9, "$DWGCODEPAGE");
  out_.Tag(3, "ANSI_1252");
  out_.Tag(9, "$INSBASE");
  out_.Point(10, 0, 0);
  out_.Tag(9, "$EXTMIN");
  out_.Point(10, extent_.x0 - 2 * h_, extent_.y0 - 3 * h_);
  out_.Tag(9, "$EXTMAX");
  out_.Point(10, extent_.x1 + 2 * h_, extent_.y1 + 7 * h_);
  out_.Tag(9, "$TEXTSIZE");
  out_.Double(40, h_);
  out_.Tag(9, "$TEXTSTYLE");
  out_.Tag(7, "Standard");
  out_.Tag(9, "$CLAYER");
  out_.Tag(8, "0");
  // The paper: an A3 sheet, landscape, in the drawing's unit (millimetres
  // where it has none), as the layout's and a printout's page.
  out_.Tag(9, "$PLIMMIN");
  out_.Double(10, 0);
  out_.Double(20, 0);
  out_.Tag(9, "$PLIMMAX");
  out_.Double(10, sheet_width_);
  out_.Double(20, sheet_height_);
  out_.Tag(9, "$INSUNITS");
  out_.Int(70, units);
  out_.Tag(9, "$MEASUREMENT");
  out_.Int(70, units == 1 || units == 2 ? 0 : 1);
  out_.Tag(9, "$HANDSEED");
  out_.Tag(5, Hex(first_entity_ + static_cast<std::uint64_t>(EntityCount())));
  out_.Tag(0, "ENDSEC");
}

void DxfDrawing::Table(const char* name, std::uint64_t handle, int entries) {
  out_.Tag(0, "TABLE");
  out_.Tag(2, name);
  out_.Tag(5, Hex(handle));
  out_.Tag(330, "0");
  out_.Tag(100, "AcDbSymbolTable");
  out_.Int(70, entries);
}

void DxfDrawing::TableEntry(const char* type, std::uint64_t owner, const char* subclass, std::string_view name) {
  out_.Tag(0, type);
  out_.Tag(std::string_view(type) == "DIMSTYLE" ? 105 : 5, Hex(handles_.Take()));
  out_.Tag(330, Hex(owner));
  out_.Tag(100, "AcDbSymbolTableRecord");
  out_.Tag(100, subclass);
  out_.Tag(2, name);
  out_.Int(70, 0);
}

void DxfDrawing::Tables() {
  out_.Tag(0, "SECTION");
  out_.Tag(2, "TABLES");

  // The view a CAD program opens with: the whole drawing.
  const double x0 = extent_.x0 - 2 * h_, x1 = extent_.x1 + 2 * h_;
  const double y0 = extent_.y0 - 3 * h_, y1 = extent_.y1 + 7 * h_;
  const double width = std::max(x1 - x0, 1e-9), height = std::max(y1 - y0, 1e-9);
  Table("VPORT", vport_table_, 1);
  TableEntry("VPORT", vport_table_, "AcDbViewportTableRecord", "*Active");
  out_.Tag(10, "0.0");
  out_.Tag(20, "0.0");
  out_.Tag(11, "1.0");
  out_.Tag(21, "1.0");
  out_.Double(12, (x0 + x1) / 2);
  out_.Double(22, (y0 + y1) / 2);
  out_.Double(40, height * 1.1);
  out_.Double(41, width / height);
  out_.Tag(0, "ENDTAB");

  Table("LTYPE", ltype_table_, 3);
  for (const char* name : {"ByBlock", "ByLayer", "Continuous"}) {
    TableEntry("LTYPE", ltype_table_, "AcDbLinetypeTableRecord", name);
    out_.Tag(3, std::string_view(name) == "Continuous" ? "Solid line" : "");
    out_.Int(72, 65);
    out_.Int(73, 0);
    out_.Double(40, 0);
  }
  out_.Tag(0, "ENDTAB");

  Table("LAYER", layer_table_, static_cast<int>(layers_.size()));
  for (const Layer& layer : layers_) {
    TableEntry("LAYER", layer_table_, "AcDbLayerTableRecord", layer.name);
    out_.Int(62, layer.colour);
    out_.Tag(6, "Continuous");
    out_.Int(370, -3);
  }
  out_.Tag(0, "ENDTAB");

  Table("STYLE", style_table_, 1);
  TableEntry("STYLE", style_table_, "AcDbTextStyleTableRecord", "Standard");
  out_.Double(40, 0);
  out_.Double(41, 1);
  out_.Double(50, 0);
  out_.Int(71, 0);
  out_.Double(42, h_);
  out_.Tag(3, "txt");
  out_.Tag(4, "");
  out_.Tag(0, "ENDTAB");

  Table("VIEW", view_table_, 0);
  out_.Tag(0, "ENDTAB");
  Table("UCS", ucs_table_, 0);
  out_.Tag(0, "ENDTAB");

  Table("APPID", appid_table_, 1);
  TableEntry("APPID", appid_table_, "AcDbRegAppTableRecord", "ACAD");
  out_.Tag(0, "ENDTAB");

  Table("DIMSTYLE", dimstyle_table_, 1);
  out_.Tag(100, "AcDbDimStyleTable");
  TableEntry("DIMSTYLE", dimstyle_table_, "AcDbDimStyleTableRecord", "Standard");
  out_.Tag(0, "ENDTAB");

  // The block records take the handles reserved for them, so the layouts
  // and blocks can name them.
  Table("BLOCK_RECORD", block_table_, 2);
  for (const auto& [name, handle, layout] : {std::tuple("*Model_Space", model_space_, model_layout_),
                                             std::tuple("*Paper_Space", paper_space_, paper_layout_)}) {
    out_.Tag(0, "BLOCK_RECORD");
    out_.Tag(5, Hex(handle));
    out_.Tag(330, Hex(block_table_));
    out_.Tag(100, "AcDbSymbolTableRecord");
    out_.Tag(100, "AcDbBlockTableRecord");
    out_.Tag(2, name);
    out_.Tag(340, Hex(layout));
  }
  out_.Tag(0, "ENDTAB");
  out_.Tag(0, "ENDSEC");
}

void DxfDrawing::Blocks() {
  out_.Tag(0, "SECTION");
  out_.Tag(2, "BLOCKS");
  for (const auto& [name, owner, paper] :
       {std::tuple("*Model_Space", model_space_, false), std::tuple("*Paper_Space", paper_space_, true)}) {
    out_.Tag(0, "BLOCK");
    out_.Tag(5, Hex(handles_.Take()));
    out_.Tag(330, Hex(owner));
    out_.Tag(100, "AcDbEntity");
    if (paper) out_.Int(67, 1);
    out_.Tag(8, "0");
    out_.Tag(100, "AcDbBlockBegin");
    out_.Tag(2, name);
    out_.Int(70, 0);
    out_.Point(10, 0, 0);
    out_.Tag(3, name);
    out_.Tag(1, "");
    out_.Tag(0, "ENDBLK");
    out_.Tag(5, Hex(handles_.Take()));
    out_.Tag(330, Hex(owner));
    out_.Tag(100, "AcDbEntity");
    if (paper) out_.Int(67, 1);
    out_.Tag(8, "0");
    out_.Tag(100, "AcDbBlockEnd");
  }
  out_.Tag(0, "ENDSEC");
}

// Every entity takes its colour from its layer (no colour of its own: BYLAYER).
void DxfDrawing::EntityStart(const char* type, const std::string& layer, const char* subclass) {
  out_.Tag(0, type);
  out_.Tag(5, Hex(handles_.Take()));
  out_.Tag(330, Hex(model_space_));
  out_.Tag(100, "AcDbEntity");
  out_.Tag(8, layer);
  out_.Tag(100, subclass);
}

void DxfDrawing::Line(const std::string& layer, double x0, double y0, double x1, double y1) {
  EntityStart("LINE", layer, "AcDbLine");
  out_.Point(10, x0, y0);
  out_.Point(11, x1, y1);
}

void DxfDrawing::Text(const std::string& layer, double x, double y, double height, std::string_view text,
                      Across across, Along along) {
  EntityStart("TEXT", layer, "AcDbText");
  out_.Point(10, x, y);
  out_.Double(40, height);
  out_.Tag(1, text);
  if (across != Across::kLeft) out_.Int(72, static_cast<int>(across));
  if (across != Across::kLeft || along != Along::kBaseline) out_.Point(11, x, y);
  out_.Tag(100, "AcDbText");
  if (along != Along::kBaseline) out_.Int(73, static_cast<int>(along));
}

void DxfDrawing::Entities() {
  out_.Tag(0, "SECTION");
  out_.Tag(2, "ENTITIES");
  handles_.next = first_entity_;
  const bool families = model_.groups.size() == 3;
  const double x_mid = (extent_.x0 + extent_.x1) / 2;

  // The members, one LINE each, from the first node to the second.
  for (const AnalysisElement& el : model_.elements) {
    EntityStart("LINE", layers_[static_cast<std::size_t>(el.group)].name, "AcDbLine");
    out_.Point(10, model_.Node(el.node1));
    out_.Point(11, model_.Node(el.node2));
  }

  // The nodes, as small circles.
  const double unit = h_ / kNumberPixels;
  for (const AnalysisNode& node : model_.nodes) {
    EntityStart("CIRCLE", "NODES", "AcDbCircle");
    out_.Point(10, node);
    out_.Double(40, kNodeRadius * unit);
  }

  // The supports, as the preview draws them (y upward here).
  for (std::int32_t n = model_.support_first; n <= model_.support_last; ++n) {
    const AnalysisNode& node = model_.Node(n);
    const SupportSymbol symbol = SupportSymbolAt({node.x, node.y}, InUpperHalf(extent_, node) ? 1.0 : -1.0, unit);
    EntityStart("LWPOLYLINE", "SUPPORTS", "AcDbPolyline");
    out_.Int(90, 3);
    out_.Int(70, 1);  // closed
    out_.Double(43, 0);
    for (const ScenePoint& p : symbol.triangle) {
      out_.Double(10, p.x);
      out_.Double(20, p.y);
    }
    for (const auto& s : symbol.hatching) Line("SUPPORTS", s[0].x, s[0].y, s[1].x, s[1].y);
  }

  // Node numbers beside their node, towards the middle of the span and
  // clear of the support symbols: over the nodes of the upper cable, under
  // those of the bottom cable and the node where the cables meet (in a file
  // of another number of groups, by the node's height).
  std::vector<char> upper(model_.nodes.size() + 1, 0), bottom(model_.nodes.size() + 1, 0);
  for (const AnalysisElement& el : model_.elements) {
    for (const std::int32_t n : {el.node1, el.node2}) {
      if (families && el.group == 1) upper[static_cast<std::size_t>(n)] = 1;
      if (families && el.group == 2) bottom[static_cast<std::size_t>(n)] = 1;
    }
  }
  const double gap = 0.4 * h_;
  for (std::int32_t n = 1; n <= static_cast<std::int32_t>(model_.nodes.size()); ++n) {
    const AnalysisNode& node = model_.Node(n);
    const std::size_t i = static_cast<std::size_t>(n);
    const bool above = upper[i] || bottom[i] ? upper[i] && !bottom[i] : InUpperHalf(extent_, node);
    const bool right = node.x <= x_mid;
    const double dx = model_.IsSupport(n) ? 1.2 * h_ : gap;
    Text("NODE_NUMBERS", node.x + (right ? dx : -dx), node.y + (above ? gap : -gap), h_, std::to_string(n),
         right ? Across::kLeft : Across::kRight, above ? Along::kBottom : Along::kTop);
  }

  // Element numbers beside the middle of their element: over the upper
  // cable, under the bottom cable, right of a hanger; far enough from a
  // sloping line that the text clears it. A hanger too short to hold its
  // number between the cables (near mid-span, where they come close) has
  // it over its upper end instead, on the side away from the middle of the
  // span, as the node's number is on the side towards it.
  std::vector<double> slope(model_.nodes.size() + 1, 0);  // the steepest non-vertical element at each node
  for (const AnalysisElement& el : model_.elements) {
    const double dx = std::abs(double{model_.Node(el.node2).x} - double{model_.Node(el.node1).x});
    const double dy = std::abs(double{model_.Node(el.node2).y} - double{model_.Node(el.node1).y});
    if (dx <= dy) continue;
    for (const std::int32_t n : {el.node1, el.node2}) {
      slope[static_cast<std::size_t>(n)] = std::max(slope[static_cast<std::size_t>(n)], dy / dx);
    }
  }
  for (std::int32_t e = 1; e <= static_cast<std::int32_t>(model_.elements.size()); ++e) {
    const AnalysisElement& el = model_.Element(e);
    const AnalysisNode& a = model_.Node(el.node1);
    const AnalysisNode& b = model_.Node(el.node2);
    const double mx = (double{a.x} + double{b.x}) / 2, my = (double{a.y} + double{b.y}) / 2;
    const double dx = std::abs(double{b.x} - double{a.x}), dy = std::abs(double{b.y} - double{a.y});
    const std::string number = std::to_string(e);
    const double width = kDigitWidth * h_ * static_cast<double>(number.size());
    const std::string& layer = layers_[static_cast<std::size_t>(el.group) + model_.groups.size() + 3].name;
    if (dx >= dy && dx > 0) {
      const bool above = families ? el.group != 2 : my > (extent_.y0 + extent_.y1) / 2;
      const double offset = 0.3 * h_ + dy / dx * width / 2;
      Text(layer, mx, my + (above ? offset : -offset), h_, number, Across::kCentre,
           above ? Along::kBottom : Along::kTop);
      continue;
    }
    const std::size_t n1 = static_cast<std::size_t>(el.node1), n2 = static_cast<std::size_t>(el.node2);
    const double lean = std::max(slope[n1], slope[n2]) * (0.3 * h_ + width);
    if (dy / 2 >= 0.7 * h_ + lean) {
      Text(layer, mx + 0.3 * h_, my, h_, number, Across::kLeft, Along::kMiddle);
      continue;
    }
    const bool first_on_top = a.y >= b.y;
    const AnalysisNode& top = first_on_top ? a : b;
    const bool outer_left = top.x <= x_mid;
    const double rise = 0.3 * h_ + slope[first_on_top ? n1 : n2] * (gap + width);
    Text(layer, top.x + (outer_left ? -gap : gap), top.y + rise, h_, number,
         outer_left ? Across::kRight : Across::kLeft, Along::kBottom);
  }

  // The title and the units, over the drawing.
  Text("TITLE", extent_.x0, extent_.y1 + 2.5 * h_, h_, units_, Across::kLeft, Along::kBaseline);
  if (!title_.empty())
    Text("TITLE", extent_.x0, extent_.y1 + 4.5 * h_, 2 * h_, title_, Across::kLeft, Along::kBaseline);
  out_.Tag(0, "ENDSEC");
}

void DxfDrawing::Objects() {
  out_.Tag(0, "SECTION");
  out_.Tag(2, "OBJECTS");
  auto dictionary = [&](std::uint64_t handle, std::uint64_t owner,
                        std::initializer_list<std::pair<const char*, std::uint64_t>> entries) {
    out_.Tag(0, "DICTIONARY");
    out_.Tag(5, Hex(handle));
    out_.Tag(330, owner == 0 ? std::string("0") : Hex(owner));
    out_.Tag(100, "AcDbDictionary");
    out_.Int(281, 1);
    for (const auto& [name, entry] : entries) {
      out_.Tag(3, name);
      out_.Tag(350, Hex(entry));
    }
  };
  dictionary(root_dictionary_, 0, {{"ACAD_GROUP", group_dictionary_}, {"ACAD_LAYOUT", layout_dictionary_}});
  dictionary(group_dictionary_, root_dictionary_, {});
  dictionary(layout_dictionary_, root_dictionary_, {{"Layout1", paper_layout_}, {"Model", model_layout_}});
  for (const auto& [name, handle, block, order] :
       {std::tuple("Model", model_layout_, model_space_, 0), std::tuple("Layout1", paper_layout_, paper_space_, 1)}) {
    out_.Tag(0, "LAYOUT");
    out_.Tag(5, Hex(handle));
    out_.Tag(330, Hex(layout_dictionary_));
    out_.Tag(100, "AcDbPlotSettings");
    out_.Tag(1, "");
    out_.Tag(4, "");
    out_.Tag(6, "");
    for (const int code : {40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 140, 141}) out_.Double(code, 0);
    out_.Double(142, 1);
    out_.Double(143, 1);
    out_.Int(70, order == 0 ? 1024 : 0);
    out_.Int(72, 1);
    out_.Int(73, 0);
    out_.Int(74, 5);
    out_.Tag(7, "");
    out_.Int(75, 16);
    out_.Double(147, 1);
    out_.Double(148, 0);
    out_.Double(149, 0);
    out_.Tag(100, "AcDbLayout");
    out_.Tag(1, name);
    out_.Int(70, 1);
    out_.Int(71, order);
    out_.Double(10, 0);
    out_.Double(20, 0);
    out_.Double(11, sheet_width_);
    out_.Double(21, sheet_height_);
    out_.Point(12, 0, 0);
    out_.Point(14, 0, 0);
    out_.Point(15, 0, 0);
    out_.Double(146, 0);
    out_.Point(13, 0, 0);
    out_.Point(16, 1, 0);
    out_.Point(17, 0, 1);
    out_.Int(76, 0);
    out_.Tag(330, Hex(block));
  }
  out_.Tag(0, "ENDSEC");
}

}  // namespace

int DxfUnitsCode(std::string_view unit) {
  static const struct {
    int code;
    std::array<const char*, 5> names;
  } kUnits[] = {
      {6, {"m", "metre", "metres", "meter", "meters"}},
      {5, {"cm", "centimetre", "centimetres", "centimeter", "centimeters"}},
      {4, {"mm", "millimetre", "millimetres", "millimeter", "millimeters"}},
      {2, {"ft", "foot", "feet", nullptr, nullptr}},
      {1, {"in", "inch", "inches", nullptr, nullptr}},
  };
  const std::string name = Lower(Trimmed(unit));
  for (const auto& u : kUnits) {
    for (const char* spelling : u.names) {
      if (spelling != nullptr && name == spelling) return u.code;
    }
  }
  return 0;
}

std::string DxfText(std::string_view text) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char32_t cp : CodePoints(text)) {
    if (cp < 0x20 || cp == 0x7F) {
      out += ' ';
    } else if (cp == '^') {
      out += "^ ";  // a caret followed by a blank is a caret
    } else if (cp == '%') {
      out += "%%%";  // %%% is a percent sign; %%d and the like would be symbols
    } else if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp <= 0xFFFF) {
      out += "\\U+";
      for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(cp >> shift) & 15];
    } else {
      out += '?';
    }
  }
  return out;
}

void WriteDxf(const AnalysisModel& model, std::ostream& out) { DxfDrawing(model, out).Write(); }

}  // namespace kelvara::preview
