#include "preview/export.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

namespace kelvara::preview {
namespace {

constexpr int kPageWidth = 1600;
constexpr int kMinPageHeight = 480;
constexpr int kMaxPageHeight = 1200;

Status WriteFailure(const QString& path, const QString& reason) {
  return Status::Error(("cannot write " + path + ": " + reason).toStdString());
}

void Draw(QPainter& painter, const AnalysisModel& model, const QSize& size, const DrawOptions& options) {
  const TrussDrawing drawing(model);
  const QRectF area(QPointF(0, 0), QSizeF(size));
  drawing.Paint(painter, drawing.Fit(area), area, options);
}

}  // namespace

ExportFormat ExportFormatOf(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == "svg") return ExportFormat::kSvg;
  if (suffix == "png") return ExportFormat::kPng;
  return ExportFormat::kNone;
}

QSize ExportPageSize(const AnalysisModel& model) {
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  if (!model.nodes.empty()) {
    x0 = x1 = model.nodes.front().x;
    y0 = y1 = model.nodes.front().y;
  }
  for (const AnalysisNode& n : model.nodes) {
    x0 = std::min(x0, double{n.x});
    x1 = std::max(x1, double{n.x});
    y0 = std::min(y0, double{n.y});
    y1 = std::max(y1, double{n.y});
  }
  // The model at the page's width, plus the margins of the drawing.
  double height = kMaxPageHeight;
  if (x1 > x0) height = (y1 - y0) / (x1 - x0) * (kPageWidth - 80) + 120;
  return {kPageWidth, static_cast<int>(std::clamp(height, double{kMinPageHeight}, double{kMaxPageHeight}))};
}

Status ExportDrawing(const AnalysisModel& model, const QString& path, const DrawOptions& options) {
  const ExportFormat format = ExportFormatOf(path);
  if (format == ExportFormat::kNone) {
    return Status::Error(("cannot export to " + path + ": the name must end in .svg or .png").toStdString());
  }
  const QSize size = ExportPageSize(model);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return WriteFailure(path, file.errorString());
  if (format == ExportFormat::kSvg) {
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(QString::fromStdString(model.title));
    svg.setDescription(QStringLiteral("Cable truss drawn by Kelvara"));
    QPainter painter;
    if (!painter.begin(&svg)) return WriteFailure(path, QStringLiteral("the SVG drawing could not be started"));
    Draw(painter, model, size, options);
    painter.end();
  } else {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      Draw(painter, model, size, options);
    }
    if (!image.save(&file, "PNG")) return WriteFailure(path, file.errorString());
  }
  if (!file.commit()) return WriteFailure(path, file.errorString());
  return Status::Ok();
}

}  // namespace kelvara::preview
