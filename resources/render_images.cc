// SPDX-License-Identifier: MIT
// render_images: turns one of Kelvara's SVG drawings into an image file.
//
//   render_images [--indexed16] SOURCE.svg OUTPUT SIZE...
//
// SIZE is N (N x N pixels) or WxH. The extension of OUTPUT chooses the
// format: ".ico" holds one image per SIZE, in the order given; ".png" and
// ".bmp" take exactly one SIZE. A BMP is 24-bit unless --indexed16 is given.
//
// A drawing may hold a variant tuned for one pixel size: an element with the
// id "px" followed by the size as written on the command line ("px16",
// "px28x26"). That element, scaled from its own bounds, is rendered instead of
// the whole drawing, so a variant should contain a rectangle (fill "none")
// spanning its frame. Without such an element the whole drawing is scaled to
// the size.
//
// --indexed16 flattens the image onto white and maps every pixel to the
// nearest of the 16 colours of kPalette16 (no dithering), giving a
// 16-colour indexed image; Qt stores it as a 4-bit BMP or a palette PNG.
// Images without --indexed16 keep their alpha channel, except in a BMP, which
// is flattened onto white.
//
// The run needs no display: it uses Qt's offscreen platform. It succeeds with
// exit status 0 and OUTPUT in place, written to a temporary file beside it and
// renamed. On any fault (a bad argument, an SVG that does not load or makes
// the SVG renderer warn, a failed write) it prints "render_images: ..." naming
// the file and the fault on stderr, exits with status 1 and leaves OUTPUT as
// it was.

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QPainter>
#include <QRectF>
#include <QSaveFile>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QSvgRenderer>
#include <QtEndian>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>

namespace {

// The 16 colours of the indexed images (the truss schematic): white, black
// and four greys for ground, masts, chords and labels; the red of the cables
// and the blue of the hangers, each with two lighter tints so that the
// smoothed edges of a curve keep its hue instead of turning grey; and a dark
// red, a dark blue, a green and an amber to complete the set.
constexpr QRgb kPalette16[16] = {
    0xffffffff,  // white: background
    0xff000000,  // black
    0xff3c3c3c,  // dark grey: labels, dimension lines, ground
    0xff808080,  // grey: masts
    0xffb4b4b4,  // light grey: chords
    0xffdcdcdc,  // pale grey
    0xffd7191c,  // red: cables
    0xffe8787a,  // light red
    0xfff5c5c6,  // pale red
    0xff1f5fbf,  // blue: hangers
    0xff7fa3dc,  // light blue
    0xffc9d8f1,  // pale blue
    0xff8c1012,  // dark red
    0xff123a75,  // dark blue
    0xff1a8a3a,  // green
    0xffe6a117,  // amber
};

QStringList g_svg_warnings;

// Collects what the SVG renderer complains about (a reference to nothing, a
// value it cannot read), so that a drawing Qt does not fully understand stops
// the build instead of rendering quietly wrong.
void CollectWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  if (context.category != nullptr && QByteArray(context.category).startsWith("qt.svg")) {
    g_svg_warnings.append(message);
    return;
  }
  // Warnings from elsewhere in Qt concern the headless set-up (for example a
  // missing XDG_RUNTIME_DIR), not the image; a failed read or write is
  // reported on its own. Only graver messages are shown.
  if (type != QtWarningMsg) std::fprintf(stderr, "render_images: %s\n", qPrintable(message));
}

[[noreturn]] void Fail(const QString& file, const QString& what) {
  std::fprintf(stderr, "render_images: %s: %s\n", qPrintable(file), qPrintable(what));
  std::exit(1);
}

// Stops on what the SVG renderer reported, one message a line. Qt's own
// messages mostly begin with "file:line:column:" already.
[[noreturn]] void FailDrawing(const QString& source) {
  for (const QString& warning : g_svg_warnings) {
    if (warning.startsWith(source + QLatin1Char(':'))) {
      std::fprintf(stderr, "render_images: %s\n", qPrintable(warning));
    } else {
      std::fprintf(stderr, "render_images: %s: %s\n", qPrintable(source), qPrintable(warning));
    }
  }
  std::exit(1);
}

// Reads N or WxH, each side from 1 to 256 pixels (the largest icon image).
std::optional<QSize> ParseSize(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('x'));
  if (parts.size() > 2) return std::nullopt;
  bool ok_w = false;
  bool ok_h = false;
  const int w = parts[0].toInt(&ok_w);
  const int h = parts.size() == 2 ? parts[1].toInt(&ok_h) : w;
  if (parts.size() == 1) ok_h = ok_w;
  if (!ok_w || !ok_h || w < 1 || h < 1 || w > 256 || h > 256) return std::nullopt;
  return QSize(w, h);
}

// Renders the drawing, or its variant for this size, into a transparent
// ARGB32 image of the given size.
QImage Render(QSvgRenderer& svg, const QString& size_text, const QSize& size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  const QString variant = QStringLiteral("px") + size_text;
  if (svg.elementExists(variant)) {
    svg.render(&painter, variant, QRectF(QPointF(0, 0), QSizeF(size)));
  } else {
    svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  }
  painter.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

QImage FlattenOnWhite(const QImage& image) {
  QImage flat(image.size(), QImage::Format_RGB32);
  flat.fill(Qt::white);
  QPainter painter(&flat);
  painter.drawImage(0, 0, image);
  painter.end();
  return flat;
}

QImage ToIndexed16(const QImage& image) {
  const QImage flat = FlattenOnWhite(image);
  QImage indexed(flat.size(), QImage::Format_Indexed8);
  indexed.setColorTable(QList<QRgb>(std::begin(kPalette16), std::end(kPalette16)));
  for (int y = 0; y < flat.height(); ++y) {
    const QRgb* in = reinterpret_cast<const QRgb*>(flat.constScanLine(y));
    uchar* out = indexed.scanLine(y);
    for (int x = 0; x < flat.width(); ++x) {
      int best = 0;
      int best_distance = 0;
      for (int k = 0; k < 16; ++k) {
        const int dr = qRed(in[x]) - qRed(kPalette16[k]);
        const int dg = qGreen(in[x]) - qGreen(kPalette16[k]);
        const int db = qBlue(in[x]) - qBlue(kPalette16[k]);
        const int distance = dr * dr + dg * dg + db * db;
        if (k == 0 || distance < best_distance) {
          best = k;
          best_distance = distance;
        }
      }
      out[x] = static_cast<uchar>(best);
    }
  }
  return indexed;
}

QByteArray Encode(const QImage& image, const char* format, const QString& output) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (!writer.write(image)) {
    Fail(output,
         QStringLiteral("Qt cannot write the %1 image: %2").arg(QString::fromLatin1(format), writer.errorString()));
  }
  return buffer.data();
}

// Clears the bits of an icon image's transparency mask that lie beyond its
// width. Qt leaves the padding at the end of each mask row as it found the
// memory, which makes the files differ from build to build and carry stray
// bytes of the process. The image is a BITMAPINFOHEADER, 32-bit colour rows,
// then the 1-bit mask rows, each padded to 4 bytes.
void ClearMaskPadding(QByteArray& image, const QString& output) {
  constexpr int kInfoHeader = 40;
  if (image.size() < kInfoHeader || qFromLittleEndian<quint32>(image.constData()) != kInfoHeader ||
      qFromLittleEndian<quint16>(image.constData() + 14) != 32) {
    Fail(output, QStringLiteral("Qt wrote an icon image of an unexpected form"));
  }
  const qint32 width = qFromLittleEndian<qint32>(image.constData() + 4);
  const qint32 height = qFromLittleEndian<qint32>(image.constData() + 8) / 2;
  const qsizetype colour_row = qsizetype{4} * width;
  const qsizetype mask_row = (qsizetype{width} + 31) / 32 * 4;
  const qsizetype mask_at = kInfoHeader + colour_row * height;
  if (width < 1 || height < 1 || image.size() != mask_at + mask_row * height) {
    Fail(output, QStringLiteral("Qt wrote an icon image whose size does not fit its header"));
  }
  char* mask = image.data() + mask_at;
  for (qint32 row = 0; row < height; ++row, mask += mask_row) {
    for (qsizetype bit = width; bit < mask_row * 8; ++bit) {
      mask[bit / 8] = static_cast<char>(mask[bit / 8] & ~(0x80 >> (bit % 8)));
    }
  }
}

// Joins single-image icon files, as Qt writes them, into one icon file:
// a 6-byte header, one 16-byte directory entry per image, then the images.
QByteArray JoinIcons(const QList<QByteArray>& singles, const QString& output) {
  constexpr int kHeader = 6;
  constexpr int kEntry = 16;
  QByteArray head(kHeader, '\0');
  qToLittleEndian<quint16>(1, head.data() + 2);  // type: icon
  qToLittleEndian<quint16>(static_cast<quint16>(singles.size()), head.data() + 4);
  QByteArray entries;
  QByteArray images;
  quint32 offset = static_cast<quint32>(kHeader + kEntry * singles.size());
  for (const QByteArray& single : singles) {
    const char* d = single.constData();
    if (single.size() < kHeader + kEntry || qFromLittleEndian<quint16>(d + 2) != 1 ||
        qFromLittleEndian<quint16>(d + 4) != 1) {
      Fail(output, QStringLiteral("Qt wrote an icon of an unexpected form"));
    }
    const quint32 size = qFromLittleEndian<quint32>(d + kHeader + 8);
    const quint32 at = qFromLittleEndian<quint32>(d + kHeader + 12);
    if (at < kHeader + kEntry || at > static_cast<quint32>(single.size()) ||
        size > static_cast<quint32>(single.size()) - at) {
      Fail(output, QStringLiteral("Qt wrote an icon whose directory does not fit its data"));
    }
    QByteArray entry(d + kHeader, kEntry);
    qToLittleEndian<quint32>(offset, entry.data() + 12);
    entries += entry;
    QByteArray image = single.mid(at, size);
    ClearMaskPadding(image, output);
    images += image;
    offset += size;
  }
  return head + entries + images;
}

void WriteAtomically(const QString& output, const QByteArray& bytes) {
  QSaveFile file(output);
  if (!file.open(QIODevice::WriteOnly)) Fail(output, file.errorString());
  if (file.write(bytes) != bytes.size()) Fail(output, file.errorString());
  if (!file.commit()) Fail(output, file.errorString());
}

}  // namespace

int main(int argc, char** argv) {
  // Headless whatever the environment says: the build has no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(CollectWarnings);
  // The application object gives the SVG renderer its fonts.
  QGuiApplication app(argc, argv);

  QStringList args = app.arguments().mid(1);
  const bool indexed16 = !args.isEmpty() && args.first() == QLatin1String("--indexed16");
  if (indexed16) args.removeFirst();
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: render_images [--indexed16] SOURCE.svg OUTPUT SIZE...\n");
    return 2;
  }
  const QString source = args[0];
  const QString output = args[1];
  const QStringList size_texts = args.mid(2);

  const QString suffix = QFileInfo(output).suffix().toLower();
  if (suffix != QLatin1String("ico") && suffix != QLatin1String("png") && suffix != QLatin1String("bmp")) {
    Fail(output, QStringLiteral("the output must end in .ico, .png or .bmp"));
  }
  if (suffix != QLatin1String("ico") && size_texts.size() != 1) {
    Fail(output, QStringLiteral("a .%1 file holds exactly one size").arg(suffix));
  }
  if (suffix == QLatin1String("ico") && indexed16) {
    Fail(output, QStringLiteral("--indexed16 is for .png and .bmp files"));
  }

  QSvgRenderer svg;
  if (!svg.load(source) || !svg.isValid()) {
    QString what = QStringLiteral("not a valid SVG drawing");
    if (!g_svg_warnings.isEmpty()) {
      what += QLatin1String(" (") + g_svg_warnings.join(QLatin1String("; ")) + QLatin1Char(')');
    }
    Fail(source, what);
  }
  if (!g_svg_warnings.isEmpty()) FailDrawing(source);

  QList<QImage> images;
  for (const QString& size_text : size_texts) {
    const std::optional<QSize> size = ParseSize(size_text);
    if (!size) {
      Fail(output, QStringLiteral("'%1' is not a size from 1 to 256 (N or WxH)").arg(size_text));
    }
    images.append(Render(svg, size_text, *size));
    if (!g_svg_warnings.isEmpty()) FailDrawing(source);
  }

  QByteArray bytes;
  if (suffix == QLatin1String("ico")) {
    QList<QByteArray> singles;
    for (const QImage& image : images) singles.append(Encode(image, "ico", output));
    bytes = JoinIcons(singles, output);
  } else {
    QImage image = images.first();
    if (indexed16) {
      image = ToIndexed16(image);
    } else if (suffix == QLatin1String("bmp")) {
      image = FlattenOnWhite(image);
    }
    bytes = Encode(image, suffix == QLatin1String("png") ? "png" : "bmp", output);
  }
  WriteAtomically(output, bytes);
  return 0;
}
