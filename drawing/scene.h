// SPDX-License-Identifier: MIT
// The drawing of a truss model as a scene: what is drawn, apart from how.
// Standard library only.
//
// A Scene is a page of plain primitives in page pixels (y downward): batches
// of lines, node dots, filled rectangles, polygons (the support symbols),
// circles, texts and polylines, painted in the order they are listed. A painter (the
// QPainter one for the window, PNG and PDF, the SVG writer, a Windows one)
// only walks the list; every decision about what goes where is taken here,
// so all outputs show the same drawing. Every text of a scene is UTF-8 (the
// model's title and units are, as the reader keeps them), so a painter only
// converts UTF-8 into its own string type.
//
// Texts are sized in page pixels, never in points, so a label takes the
// same room on every device. Where a text goes depends on its size, which
// only the painter's toolkit knows: the builder asks a MeasureText callback.
// EstimateText is a toolkit-free stand-in for outputs without one.
//
// TrussScene holds what a model's drawing needs beyond the model (its
// extent, the nodes and elements sorted along x, a coarse raster of the
// elements at several levels of detail) and builds scenes from it. On screen
// (Detail::kScreen) a view of a large model is drawn from the coarsest level
// whose cells are still smaller than a pixel, and only what lies in view is
// visited, so a repaint costs pixels rather than elements. Vector and report
// outputs (Detail::kEveryItem) keep every element as its own line.
#ifndef KELVARA_DRAWING_SCENE_H_
#define KELVARA_DRAWING_SCENE_H_

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "analysis_file/analysis_reader.h"
#include "figures/summary.h"

namespace kelvara::preview {

struct ScenePoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const ScenePoint&, const ScenePoint&) = default;
};

struct SceneRect {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;

  double right() const { return left + width; }
  double bottom() const { return top + height; }
  ScenePoint Centre() const { return {left + width / 2, top + height / 2}; }
  bool Contains(const ScenePoint& p) const { return p.x >= left && p.x <= right() && p.y >= top && p.y <= bottom(); }
  bool Contains(const SceneRect& r) const {
    return r.left >= left && r.right() <= right() && r.top >= top && r.bottom() <= bottom();
  }
  // True when the interiors overlap (touching edges do not).
  bool Intersects(const SceneRect& r) const {
    return r.left < right() && left < r.right() && r.top < bottom() && top < r.bottom();
  }
  SceneRect Adjusted(double dl, double dt, double dr, double db) const {
    return {left + dl, top + dt, width - dl + dr, height - dt + db};
  }
};

struct Colour {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Colour&, const Colour&) = default;
};

// Every text of a scene is set in this family, sized in pixels.
inline constexpr char kSceneFontFamily[] = "DejaVu Sans";

struct SceneFont {
  double pixel_size = 10;
  bool bold = false;
  friend bool operator==(const SceneFont&, const SceneFont&) = default;
};

// The advance of a text and the room above and below its baseline, in pixels.
struct TextSize {
  double width = 0;
  double ascent = 0;
  double descent = 0;
};
using MeasureText = std::function<TextSize(std::string_view text, const SceneFont& font)>;

// The size of a text in DejaVu Sans from the family's own advances (digits
// and common letters exactly, others by an average, one a character of the
// UTF-8 text): for outputs that have no toolkit to ask.
TextSize EstimateText(std::string_view text, const SceneFont& font);

// A coordinate or size as the vector outputs write it: at most three
// decimals, no trailing zeros, "0" for anything nearer 0 than 0.0005 and for
// a value that is not finite; independent of the locale.
std::string CoordinateText(double v);

struct ScenePen {
  Colour colour;
  double width = 1;
  bool round_cap = false;
};

// Painted in list order; a colour with a = 0 paints nothing.
struct SceneLines {
  ScenePen pen;
  std::vector<std::array<ScenePoint, 2>> segments;
};
struct SceneDots {
  Colour fill;
  double radius = 1;
  std::vector<ScenePoint> centres;
};
struct SceneFill {
  SceneRect rect;
  Colour fill;
};
// Small filled blocks, each at most a few pixels: the coarse drawing of many
// elements at once. Painted without smoothing.
struct SceneBlocks {
  Colour fill;
  std::vector<SceneRect> rects;
};
struct ScenePolygon {
  std::vector<ScenePoint> corners;
  Colour fill;
  ScenePen pen;
};
struct SceneCircle {
  ScenePoint centre;
  double radius = 1;
  ScenePen pen;  // the ring; the circle is not filled
};
struct SceneText {
  ScenePoint baseline;  // left end of the baseline
  std::string text;     // UTF-8, as every text of a scene is
  SceneFont font;
  Colour colour;
};
// One open line through its points in order, such as a curve of a plot;
// `name` says what it shows (an SVG keeps it as the line's title).
struct ScenePolyline {
  ScenePen pen;
  std::vector<ScenePoint> points;
  std::string name;
};
using SceneItem =
    std::variant<SceneLines, SceneDots, SceneFill, SceneBlocks, ScenePolygon, SceneCircle, SceneText, ScenePolyline>;

// A node or element number and the box it is drawn in.
struct SceneLabel {
  SceneRect box;
  Pick item;
};

struct Scene {
  double width = 0;  // the page
  double height = 0;
  std::vector<SceneItem> items;
  std::vector<SceneLabel> labels;       // the numbers drawn, also among the items
  std::int64_t numbers_left_out = 0;    // numbers switched on that found no place
  std::int64_t numbers_over_lines = 0;  // numbers placed across a line
};

// Maps model coordinates (y upward) to page pixels (y downward).
struct SceneTransform {
  double scale = 1;  // pixels per model length unit
  double tx = 0;     // page position of the model origin
  double ty = 0;

  ScenePoint ToPage(double x, double y) const { return {x * scale + tx, ty - y * scale}; }
  ScenePoint ToModel(const ScenePoint& p) const { return {(p.x - tx) / scale, (ty - p.y) / scale}; }
  // Multiplies the scale by `factor` keeping the model point under `page` in place.
  void ZoomAround(const ScenePoint& page, double factor);
};

// A round length (1, 2 or 5 times a power of ten) at most `target`: the
// length of a scale bar.
double RoundLength(double target);

// Appends the items of `from` to `to`, scaled by `scale` about the origin and
// moved to `origin` (pens, radii and text sizes scaled alike). Labels and
// counts are not carried over.
void AppendScene(Scene& to, const Scene& from, const ScenePoint& origin, double scale);

struct DrawOptions {
  bool node_numbers = true;
  bool element_numbers = true;
};

enum class Detail {
  kScreen,     // for a raster on screen: cheap at any size, the same pixels
  kEveryItem,  // every element its own line, every number tried
};

struct SceneOptions {
  DrawOptions numbers;
  Detail detail = Detail::kScreen;
  Pick hover;         // drawn highlighted
  Pick selected;      // drawn highlighted
  bool title = true;  // the title block
  bool frame = true;  // the legend and the scale bar
};

// A batch of more lines than this is painted without smoothing: on a raster
// the difference does not show, the time does.
inline constexpr std::size_t kSmoothLinesAtMost = 3999;

// True when `node` lies above the middle of `bounds`, the extent of the
// model's nodes. The support symbol of such a node (a support of the upper
// cable) hangs from above; every drawing of the supports follows this.
bool InUpperHalf(const Extent& bounds, const AnalysisNode& node);

// A support symbol as the drawing shows it: a triangle with its tip at the
// node and its base 12 units away from it in the direction `away` along y
// (+1 or -1 in the coordinates of `tip`), and the hatching along its base.
// A unit is a pixel of the drawing, where a number is kNumberPixels high.
struct SupportSymbol {
  std::array<ScenePoint, 3> triangle;
  std::vector<std::array<ScenePoint, 2>> hatching;  // the base line first
};
SupportSymbol SupportSymbolAt(const ScenePoint& tip, double away, double unit);

// The radius of a node's dot, in the same units.
inline constexpr double kNodeRadius = 2.5;

// Pixel sizes of the scene's texts.
inline constexpr double kNumberPixels = 10;
inline constexpr double kTitlePixels = 15;
inline constexpr double kSmallPixels = 11;

class TrussScene {
 public:
  // The model must outlive the scene builder.
  explicit TrussScene(const AnalysisModel& model);

  const AnalysisModel& model() const { return model_; }

  // The transform that shows the whole model inside `area`, leaving room for
  // the title, the legend and the support symbols.
  SceneTransform Fit(const SceneRect& area) const;

  // The drawing of the model seen through `t`, clipped to `area`.
  Scene Build(const SceneTransform& t, const SceneRect& area, const SceneOptions& options,
              const MeasureText& measure) const;

  // The numbers Build() draws: node numbers first, then element numbers, each
  // only where its box stays inside the drawing (clear of the title and the
  // legend when the options draw them) and overlaps no box placed before it,
  // no node dot and no support symbol. Of its places (four around a node;
  // the middle of an element, 0.3 and 0.7 along it, then beside its middle
  // on either side, for an element too short to carry it) a number takes the
  // first that also crosses no element's line, other than its own element's;
  // only where every place crosses one does it take the first free of the
  // rest (an element number's white ground then interrupts that line). On
  // screen, when more nodes (or elements) are in view than could carry
  // readable numbers, their numbers are left out altogether. *left_out
  // (when given) counts the numbers switched on that were not placed,
  // *over_lines those placed across a line.
  std::vector<SceneLabel> PlaceLabels(const SceneTransform& t, const SceneRect& area, const SceneOptions& options,
                                      const MeasureText& measure, std::int64_t* left_out = nullptr,
                                      std::int64_t* over_lines = nullptr) const;
  std::vector<SceneLabel> PlaceLabels(const SceneTransform& t, const SceneRect& area, const DrawOptions& numbers,
                                      Detail detail, const MeasureText& measure,
                                      std::int64_t* left_out = nullptr) const;

  // The node within `tolerance` pixels of `page`, else the nearest element
  // within that distance, else nothing.
  Pick PickAt(const SceneTransform& t, const ScenePoint& page, double tolerance) const;

  static Colour GroupColour(std::int32_t g);

  // One level of the coarse raster: the cells of size `cell` (model units)
  // that each group's elements pass through, with the elements too long for
  // it kept apart.
  struct Level {
    double cell = 0;
    // Per group, runs of occupied cells in one column: column index and the
    // first and last row, sorted by column.
    struct Run {
      std::int64_t column;
      std::int64_t row0;
      std::int64_t row1;
    };
    std::vector<std::vector<Run>> runs;
    std::vector<std::int32_t> long_elements;  // sorted by their left end
    double longest = 0;                       // largest x extent among them
  };

 private:
  std::vector<std::int32_t> NodesInView(const SceneTransform& t, const SceneRect& view, std::size_t limit) const;
  std::vector<std::int32_t> ElementsInView(const std::vector<std::int32_t>& sorted, double reach,
                                           const SceneTransform& t, const SceneRect& view) const;
  bool ShowNodeDots(const SceneTransform& t) const;
  bool InUpperHalf(std::int32_t n) const;  // above the middle of the model's height
  bool SupportAbove(std::int32_t n) const;
  SceneRect SupportBox(std::int32_t n, const ScenePoint& p) const;
  void AddElements(Scene& scene, const SceneTransform& t, const SceneRect& view, Detail detail) const;
  void AddTitle(Scene& scene, const SceneRect& area, const MeasureText& measure) const;
  void AddFrame(Scene& scene, const SceneTransform& t, const SceneRect& area, const MeasureText& measure) const;
  double ElementLeft(std::int32_t e) const;

  const AnalysisModel& model_;
  Extent bounds_;
  double typical_length_ = 0;                // median element length
  std::vector<std::int32_t> nodes_by_x_;     // node numbers sorted by x
  std::vector<std::int32_t> elements_by_x_;  // element numbers sorted by their left end
  double longest_x_ = 0;                     // largest x extent of an element
  std::vector<Level> levels_;                // finest first
};

}  // namespace kelvara::preview

#endif  // KELVARA_DRAWING_SCENE_H_
