// SPDX-License-Identifier: MIT
// Checks of Kelvara's rendered images: the files in the build's uir and images
// folders, the built-in resource, and the render step's refusals.

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <vector>

#include "resources/builtin_images.h"

namespace {

// The build folder comes from the compile definition KELVARA_BUILD_DIR; every rendered path is
// made by joining it with '/' and a path relative to it.
const QString kBuild = QStringLiteral(KELVARA_BUILD_DIR);

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look the
// same; it also reads Qt resource paths that begin with ':'.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if the file opens for writing and every byte is written; the tests use it to create
// input drawings and to reset outputs to known contents.
bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// One rendered file as the tests expect it. The sizes are listed in the order the reader yields
// the file's images.
struct ImageFile {
  const char* path;    // relative to the build folder
  const char* format;  // as QImageReader names it
  std::vector<QSize> sizes;
  bool alpha;    // drawn on a transparent ground
  int bmp_bits;  // bits per pixel of a BMP, 0 for other formats
};

// Every size a dialog button or caption takes from 100 % to 200 % scaling.
const std::vector<QSize> kButtonIconSizes = {{16, 16}, {20, 20}, {24, 24}, {32, 32}, {40, 40}, {48, 48}, {64, 64}};

// A function-local static, built on the first call during a test, so kButtonIconSizes is already
// set up when the table copies it. The first two tests share this table.
const std::vector<ImageFile>& ImageFiles() {
  static const std::vector<ImageFile> files = {
      {"uir/Icon1.ico", "ico", kButtonIconSizes, true, 0},
      {"uir/Icon2.ico", "ico", {{32, 32}, {40, 40}, {48, 48}, {64, 64}}, true, 0},
      {"uir/Open.ico", "ico", kButtonIconSizes, true, 0},
      {"uir/Inputfile1.ico", "ico", kButtonIconSizes, true, 0},
      {"uir/Notepad.ico", "ico", kButtonIconSizes, true, 0},
      {"uir/LoadX-1.bmp", "bmp", {{28, 26}}, false, 24},
      {"uir/LoadX-1@125.bmp", "bmp", {{35, 33}}, false, 24},
      {"uir/LoadX-1@150.bmp", "bmp", {{42, 39}}, false, 24},
      {"uir/LoadX-1@200.bmp", "bmp", {{56, 52}}, false, 24},
      {"images/bitmap103.bmp", "bmp", {{88, 62}}, false, 4},
      {"images/bitmap103.png", "png", {{88, 62}}, false, 0},
      {"images/kelvara-16.png", "png", {{16, 16}}, true, 0},
      {"images/kelvara-32.png", "png", {{32, 32}}, true, 0},
      {"images/kelvara-48.png", "png", {{48, 48}}, true, 0},
      {"images/kelvara-64.png", "png", {{64, 64}}, true, 0},
      {"images/kelvara-128.png", "png", {{128, 128}}, true, 0},
      {"images/kelvara-256.png", "png", {{256, 256}}, true, 0},
      {"images/kelvara.ico", "ico", {{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}, true, 0},
  };
  return files;
}

// For each file, the format Qt detects must match and every image must decode. Each image must
// have the expected transparency, and the list of sizes must match in order. BMPs also have their
// bit depth checked from the header.
TEST(RenderedImages, EveryFileHasItsFormatAndSizes) {
  for (const ImageFile& expected : ImageFiles()) {
    const QString path = kBuild + QLatin1Char('/') + QLatin1String(expected.path);
    SCOPED_TRACE(path.toStdString());
    QImageReader reader(path);
    // An ASSERT here ends the whole test at the first file whose format differs, and the files
    // after it are not checked.
    ASSERT_EQ(QByteArray(expected.format), reader.format());
    std::vector<QSize> sizes;
    // The first image is read before asking for another, so a single-image format yields exactly
    // one size. The cap of 16 ends the loop if a reader keeps reporting more images.
    do {
      const QImage image = reader.read();
      ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
      sizes.push_back(image.size());
      EXPECT_EQ(expected.alpha, image.hasAlphaChannel());
    } while (sizes.size() < 16 && reader.jumpToNextImage());
    EXPECT_EQ(expected.sizes, sizes);
    if (expected.bmp_bits != 0) {
      const QByteArray bytes = ReadAll(path);
      // The two-byte field at offset 28 needs at least 30 bytes.
      ASSERT_GE(bytes.size(), 30);
      // Offset 28 is the 14-byte BMP file header plus 14 bytes into the info header, which is
      // where the bits-per-pixel field sits.
      EXPECT_EQ(expected.bmp_bits, qFromLittleEndian<quint16>(bytes.constData() + 28));
    }
  }
}

// Each icon image ends in its 1-bit transparency mask, rows padded to 4 bytes;
// the padding must be zero, or the files differ from build to build.
TEST(RenderedImages, IconMasksCarryNoStrayBits) {
  for (const ImageFile& expected : ImageFiles()) {
    if (QByteArray(expected.format) != "ico") continue;
    const QString path = kBuild + QLatin1Char('/') + QLatin1String(expected.path);
    SCOPED_TRACE(path.toStdString());
    const QByteArray bytes = ReadAll(path);
    ASSERT_GE(bytes.size(), 6);
    // ICO header: 6 bytes with the image count at offset 4, followed by one 16-byte entry per
    // image.
    const int count = qFromLittleEndian<quint16>(bytes.constData() + 4);
    ASSERT_GE(bytes.size(), 6 + 16 * count);
    for (int i = 0; i < count; ++i) {
      const char* entry = bytes.constData() + 6 + 16 * i;
      // In each entry, the image's byte size is at offset 8 and its start in the file is at offset
      // 12.
      const qsizetype size = qFromLittleEndian<quint32>(entry + 8);
      const qsizetype at = qFromLittleEndian<quint32>(entry + 12);
      // Keeps the header and mask reads below inside the file.
      ASSERT_LE(at + size, bytes.size());
      const int width = qFromLittleEndian<qint32>(bytes.constData() + at + 4);
      // The stored height covers both the colour rows and the mask rows, so it is halved.
      const int height = qFromLittleEndian<qint32>(bytes.constData() + at + 8) / 2;
      // Each mask row is rounded up to whole 4-byte words. For example, width 20 gives
      // (20+31)/32*4 = 4 bytes per row, of which (20+7)/8 = 3 hold pixels.
      const qsizetype mask_row = (width + 31) / 32 * 4;
      // Requires a 40-byte header, 32-bit pixels with no palette, then the mask. A 16x16 image
      // gives 40 + 1024 + 4*16 = 1128 bytes.
      ASSERT_EQ(40 + 4 * width * height + mask_row * height, size);
      // The mask is the last mask_row*height bytes of the image.
      const char* mask = bytes.constData() + at + size - mask_row * height;
      for (int row = 0; row < height; ++row) {
        // Starts at the first byte that holds no pixel bits; for width 20 only byte 3 of each row
        // is checked.
        for (qsizetype k = (width + 7) / 8; k < mask_row; ++k) {
          ASSERT_EQ(0, mask[row * mask_row + k]) << "image " << i << ", row " << row;
        }
      }
    }
  }
}

// Both files must decode as 8-bit indexed images with at most 16 colours. The pixels are compared
// after conversion to RGB32, so palette order does not affect equality.
TEST(RenderedImages, SchematicHasSixteenColoursAndIsTheSameInBothFiles) {
  const QImage bmp(kBuild + QStringLiteral("/images/bitmap103.bmp"));
  const QImage png(kBuild + QStringLiteral("/images/bitmap103.png"));
  ASSERT_FALSE(bmp.isNull());
  ASSERT_FALSE(png.isNull());
  for (const QImage* image : {&bmp, &png}) {
    EXPECT_EQ(QImage::Format_Indexed8, image->format());
    EXPECT_LE(image->colorCount(), 16);
  }
  EXPECT_EQ(bmp.convertToFormat(QImage::Format_RGB32), png.convertToFormat(QImage::Format_RGB32));
}

// InitBuiltinImages is called before any ':/kelvara/' path is read. The resource PNGs must equal
// the built files byte for byte, and kelvara.png must match the 256-pixel render.
TEST(BuiltinImages, ResourceHoldsTheRenderedImages) {
  kelvara::InitBuiltinImages();
  struct {
    const char* resource;
    const char* file;
  } const cases[] = {
      {":/kelvara/bitmap103.png", "/images/bitmap103.png"},
      {":/kelvara/kelvara.png", "/images/kelvara-256.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.resource);
    const QByteArray built_in = ReadAll(QLatin1String(c.resource));
    // Checked separately because two failed reads would both be empty and so compare equal.
    EXPECT_FALSE(built_in.isEmpty());
    EXPECT_EQ(ReadAll(kBuild + QLatin1String(c.file)), built_in);
  }
  QSvgRenderer svg(QStringLiteral(":/kelvara/kelvara.svg"));
  EXPECT_TRUE(svg.isValid());
  EXPECT_EQ(QSize(256, 256), svg.defaultSize());
}

// Each test gets its own temporary folder, which QTemporaryDir removes when the fixture is
// destroyed. If the folder cannot be made, SetUp's ASSERT stops the test.
class RenderStep : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString Path(const QString& name) const { return dir_.filePath(name); }

  // Runs render_images; returns its exit status and leaves its stderr in err_.
  int Run(const QStringList& args) {
    // KELVARA_RENDER_IMAGES is the compile-time path of the tool.
    QProcess process;
    process.start(QStringLiteral(KELVARA_RENDER_IMAGES), args);
    // After 30 seconds it gives -1 without reading stderr, so err_ keeps whatever the previous Run
    // left there.
    if (!process.waitForFinished(30000)) return -1;
    err_ = QString::fromLocal8Bit(process.readAllStandardError());
    // A crash also gives -1, which cannot be mistaken for any exit code the tests expect.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  }

  QTemporaryDir dir_;
  QString err_;
};

// A drawing may carry a variant for one pixel size; it replaces the whole
// drawing at that size only.
TEST_F(RenderStep, UsesTheVariantForItsSizeOnly) {
  // A red 32-pixel drawing holds a green 16-pixel group named px16 in its defs. The 16-pixel image
  // must be green at its centre and the 32-pixel image red, so the group is used at 16 pixels
  // only.
  const QString svg = Path(QStringLiteral("variant.svg"));
  ASSERT_TRUE(WriteAll(svg,
                       "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='32' viewBox='0 0 32 32'>"
                       "<defs><g id='px16'><rect width='16' height='16' fill='#00ff00'/></g></defs>"
                       "<rect width='32' height='32' fill='#ff0000'/></svg>"));
  const QString ico = Path(QStringLiteral("variant.ico"));
  // The arguments are the input, the output, then each size. The tool's stderr is printed if it
  // fails.
  ASSERT_EQ(0, Run({svg, ico, QStringLiteral("16"), QStringLiteral("32")})) << err_.toStdString();
  QImageReader reader(ico);
  const QImage small = reader.read();
  // The images are expected in the order the sizes were given.
  ASSERT_TRUE(reader.jumpToNextImage());
  const QImage large = reader.read();
  ASSERT_EQ(QSize(16, 16), small.size());
  ASSERT_EQ(QSize(32, 32), large.size());
  EXPECT_EQ(qRgb(0, 255, 0), small.pixel(8, 8));
  EXPECT_EQ(qRgb(255, 0, 0), large.pixel(16, 16));
}

// What the render step cannot do stops the build with a message naming the
// file and the fault, and leaves an older output file as it was.
TEST_F(RenderStep, RefusesWhatItCannotDraw) {
  const QString good = Path(QStringLiteral("good.svg"));
  const QString unresolved = Path(QStringLiteral("unresolved.svg"));
  const QString junk = Path(QStringLiteral("junk.svg"));
  ASSERT_TRUE(WriteAll(good,
                       "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'>"
                       "<rect width='8' height='8' fill='#000000'/></svg>"));
  ASSERT_TRUE(WriteAll(unresolved,
                       "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'>"
                       "<rect width='8' height='8' fill='url(#nowhere)'/></svg>"));
  ASSERT_TRUE(WriteAll(junk, "this is no drawing"));
  // Never written, so the tool gets a path with no file behind it.
  const QString missing = Path(QStringLiteral("missing.svg"));
  const QString out_png = Path(QStringLiteral("out.png"));
  const QString out_ico = Path(QStringLiteral("out.ico"));
  const QString out_gif = Path(QStringLiteral("out.gif"));
  const QString eight = QStringLiteral("8");

  // The message names the file at fault and the fault; after a file Qt cannot
  // read as SVG it adds Qt's own reason in parentheses, and a drawing Qt reads
  // but does not understand is reported as Qt says it, from "file:line:".
  const struct {
    QStringList args;
    // The name the message must give. For bad sizes or outputs this is the output file; for the
    // unresolved fill it is the drawing followed by the position Qt reports.
    QString file;
    const char* what;
  } cases[] = {
      {{missing, out_png, eight}, missing, "not a valid SVG drawing ("},
      {{junk, out_png, eight}, junk, "not a valid SVG drawing ("},
      {{unresolved, out_png, eight}, unresolved + QStringLiteral(":1:116"), "Could not resolve property: #nowhere\n"},
      {{good, out_png, QStringLiteral("0")}, out_png, "'0' is not a size from 1 to 256 (N or WxH)\n"},
      {{good, out_png, QStringLiteral("300")}, out_png, "'300' is not a size from 1 to 256 (N or WxH)\n"},
      {{good, out_png, QStringLiteral("8x")}, out_png, "'8x' is not a size from 1 to 256 (N or WxH)\n"},
      {{good, out_png, eight, QStringLiteral("16")}, out_png, "a .png file holds exactly one size\n"},
      {{good, out_gif, eight}, out_gif, "the output must end in .ico, .png or .bmp\n"},
      {{QStringLiteral("--indexed16"), good, out_ico, eight}, out_ico, "--indexed16 is for .png and .bmp files\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
    // Both outputs are reset before every case, so an earlier case cannot hide a change made by a
    // later one.
    ASSERT_TRUE(WriteAll(out_png, "older"));
    ASSERT_TRUE(WriteAll(out_ico, "older"));
    EXPECT_EQ(1, Run(c.args));
    const QString expected = QStringLiteral("render_images: ") + c.file + QStringLiteral(": ") + QLatin1String(c.what);
    // startsWith lets Qt's own parenthesised reason and any following text vary.
    EXPECT_TRUE(err_.startsWith(expected)) << err_.toStdString();
    EXPECT_EQ(QByteArray("older"), ReadAll(out_png));
    EXPECT_EQ(QByteArray("older"), ReadAll(out_ico));
    EXPECT_FALSE(QFile::exists(out_gif));
  }
}

}  // namespace

// The application object exists before any test runs, because the tests use Qt classes such as
// QProcess and the image readers.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
