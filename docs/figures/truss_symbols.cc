// SPDX-License-Identifier: MIT
// Draws the guide's figure of the truss and its symbols: the model Kelvara
// generates from a Geom file, drawn by the preview's own scene, with the
// dimensions FS, FI, H, LM and the span, the pretension forces at the
// supports and the member families named, written by the plain SVG writer.
//
//   kelvara_truss_symbols GEOMFILE OUT.svg
//
// Guarantees: the same Geom file gives the same SVG bytes on every system,
// written through a temporary file that takes the name only when complete.
// Errors: a Geom file that does not generate, or an output that cannot be
// written, is named on standard error with exit status 1.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "analysis_file/read_model.h"
#include "drawing/scene.h"
#include "drawing/svg_writer.h"
#include "io/files.h"
#include "model/parameter_set.h"

namespace kelvara::preview {
namespace {

const Colour kInk{40, 40, 40};
const Colour kGuide{120, 120, 120};
constexpr double kArrow = 7;  // length of an arrowhead, pixels

void AddText(Scene& s, double x, double y, const std::string& text, Colour colour, double size = 14,
             bool centred = false) {
  SceneFont font{size, false};
  if (centred) x -= EstimateText(text, font).width / 2;
  s.items.push_back(SceneText{{x, y}, text, font, colour});
}

void AddArrowHead(Scene& s, ScenePoint tip, double dx, double dy, Colour colour) {
  // (dx, dy): the unit direction the arrow points in.
  const double half = kArrow * 0.4;
  ScenePolygon head;
  head.corners = {tip,
                  {tip.x - dx * kArrow - dy * half, tip.y - dy * kArrow + dx * half},
                  {tip.x - dx * kArrow + dy * half, tip.y - dy * kArrow - dx * half}};
  head.fill = colour;
  head.pen = {colour, 1, false};
  s.items.push_back(head);
}

void AddLine(Scene& s, ScenePoint a, ScenePoint b, Colour colour, double width) {
  SceneLines line{{colour, width, false}, {}};
  line.segments.push_back({a, b});
  s.items.emplace_back(std::in_place_type<SceneLines>, std::move(line));
}

// A dimension between two page points with arrowheads at both ends.
void AddDimension(Scene& s, ScenePoint a, ScenePoint b) {
  const double len = std::hypot(b.x - a.x, b.y - a.y);
  const double dx = (b.x - a.x) / len, dy = (b.y - a.y) / len;
  AddLine(s, a, b, kInk, 1);
  AddArrowHead(s, b, dx, dy, kInk);
  AddArrowHead(s, a, -dx, -dy, kInk);
}

void AddGuideLine(Scene& s, ScenePoint a, ScenePoint b) {
  // Dashed: short segments along the line.
  SceneLines dashes{{kGuide, 0.8, false}, {}};
  const double len = std::hypot(b.x - a.x, b.y - a.y);
  for (double d = 0; d < len; d += 8) {
    const double e = std::min(d + 4, len);
    dashes.segments.push_back({ScenePoint{a.x + (b.x - a.x) * d / len, a.y + (b.y - a.y) * d / len},
                               ScenePoint{a.x + (b.x - a.x) * e / len, a.y + (b.y - a.y) * e / len}});
  }
  s.items.push_back(dashes);
}

int Draw(const std::string& geom_path, const std::string& out_path) {
  AnalysisModel model;
  ParameterSet ps;
  const std::tm any_day{};  // the drawing shows no date
  const Status read = GenerateFromGeomFile(geom_path, any_day, &model, &ps);
  if (!read.ok()) {
    std::fprintf(stderr, "kelvara_truss_symbols: %s\n", read.ToString().c_str());
    return 1;
  }
  const double lm = ps.LM, fs = ps.FS, fi = ps.FI, h = ps.H;
  const double span = ps.NM * lm, mid = span / 2;

  const SceneRect page{0, 0, 900, 520};
  const SceneRect truss_area{110, 0, 680, 320};
  TrussScene truss(model);
  const SceneTransform t = truss.Fit(truss_area);
  SceneOptions options;
  options.numbers = {false, false};
  options.detail = Detail::kEveryItem;
  options.title = false;
  options.frame = false;
  Scene scene;
  scene.width = page.width;
  scene.height = page.height;
  scene.items.push_back(SceneFill{page, {255, 255, 255}});
  const Scene drawn = truss.Build(t, truss_area, options, EstimateText);
  scene.items.insert(scene.items.end(), drawn.items.begin(), drawn.items.end());

  auto p = [&](double x, double y) { return t.ToPage(x, y); };
  const Colour upper = TrussScene::GroupColour(1), bottom = TrussScene::GroupColour(2),
               hanger = TrussScene::GroupColour(3);

  // The chords: the supports' levels of both cables.
  AddGuideLine(scene, p(0, h), p(span, h));
  AddGuideLine(scene, p(0, 0), p(span, 0));
  // FS and FI at mid-span, beside the middle hanger.
  const double at = mid + lm * 0.3;
  AddGuideLine(scene, p(mid, h - fs), p(at + lm * 0.1, h - fs));
  AddGuideLine(scene, p(mid, fi), p(at + lm * 0.1, fi));
  AddDimension(scene, p(at, h), p(at, h - fs));
  AddText(scene, p(at, h - fs / 2).x + 6, p(at, h - fs / 2).y + 5, "FS", kInk, 15);
  AddDimension(scene, p(at, 0), p(at, fi));
  AddText(scene, p(at, fi / 2).x + 6, p(at, fi / 2).y + 5, "FI", kInk, 15);
  // H at the left.
  const double left = -lm * 0.5;
  AddGuideLine(scene, p(left - lm * 0.1, h), p(0, h));
  AddGuideLine(scene, p(left - lm * 0.1, 0), p(0, 0));
  AddDimension(scene, p(left, 0), p(left, h));
  AddText(scene, p(left, h / 2).x - 22, p(left, h / 2).y + 5, "H", kInk, 15);
  // LM and the span below.
  const double below = -lm * 0.3;
  AddGuideLine(scene, p(lm, 0), p(lm, below * 1.4));
  AddDimension(scene, p(0, below), p(lm, below));
  AddText(scene, p(lm / 2, below).x, p(lm / 2, below).y + 19, "LM", kInk, 15, true);
  const double further = below * 3;
  AddGuideLine(scene, p(0, 0), p(0, further * 1.15));
  AddGuideLine(scene, p(span, 0), p(span, further * 1.15));
  AddDimension(scene, p(0, further), p(span, further));
  std::ostringstream span_text;
  span_text << "span = NM \xC3\x97 LM  (here NM = " << ps.NM << ")";
  AddText(scene, p(mid, further).x, p(mid, further).y + 19, span_text.str(), kInk, 15, true);

  // The pretension forces at the right supports: horizontal components.
  const SceneFont force_font{15, false};
  auto force = [&](double y, const std::string& text, Colour colour) {
    const ScenePoint at_support = p(span, y);
    const ScenePoint tip{at_support.x + 45, at_support.y};
    AddLine(scene, at_support, tip, colour, 2);
    AddArrowHead(scene, tip, 1, 0, colour);
    AddText(scene, tip.x + 6, tip.y + 5, text, colour, force_font.pixel_size);
  };
  force(h, "H0\xC2\xB7" "FI/FS", upper);
  force(0, "H0", bottom);

  // The member families, a legend under the drawing.
  struct Family {
    Colour colour;
    const char* text;
  };
  const Family families[] = {
      {upper, "upper (carrying) cable: area AU, material MU, initial force H0\xC2\xB7" "FI/FS"},
      {bottom, "bottom (stabilising) cable: area AB, material MB, initial force H0"},
      {hanger, "hangers: area AH, material MH, initial force 8\xC2\xB7H0\xC2\xB7" "FI\xC2\xB7LM/span\xC2\xB2 each"},
  };
  double y = p(0, further).y + 58;
  for (const Family& f : families) {
    AddLine(scene, {150, y - 5}, {190, y - 5}, f.colour, 2.5);
    AddText(scene, 200, y, f.text, kInk, 14);
    y += 24;
  }
  AddText(scene, 150, y + 10,
          "Forces are horizontal components; H0 is the pretensioning force. Drawn by Kelvara from its Geom file.",
          kGuide, 12);

  std::ostringstream svg;
  WriteSvg(scene, "The truss and its symbols",
           "A plane pretensioned cable truss with the symbols of the Geom file and the dialog", svg);
  const Status written = WriteFileAtomically(out_path, svg.str());
  if (!written.ok()) {
    std::fprintf(stderr, "kelvara_truss_symbols: %s\n", written.ToString().c_str());
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace kelvara::preview

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kelvara_truss_symbols GEOMFILE OUT.svg\n");
    return 2;
  }
  return kelvara::preview::Draw(argv[1], argv[2]);
}
