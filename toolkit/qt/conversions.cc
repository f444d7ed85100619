// SPDX-License-Identifier: MIT
// The Qt toolkit's small conversions between bytes, dialog units and fonts.
#include "toolkit/qt/qt_internal.h"
#include "platform/qt/qt_text.h"

namespace kelvara::toolkit::qt {

QString FromBytes(std::string_view text, bool path) {
  // Paths go through Qt's local file-name decoding, and other texts are read as UTF-8.
  if (path) return QFile::decodeName(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  return qt_text::FromUtf8(text);
}

std::string ToBytes(const QString& text, bool path) {
  if (!path) return qt_text::ToUtf8(text);
  const QByteArray bytes = QFile::encodeName(text);
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The product is taken in 64 bits so a * b cannot overflow int, and rounding is half away from
// zero: MulDiv(5, 7, 4) gives (35 + 2) / 4 = 9, and MulDiv(-5, 7, 4) gives -9.
int MulDiv(int a, int b, int c) {
  const long long p = static_cast<long long>(a) * b;
  return static_cast<int>(p >= 0 ? (p + c / 2) / c : -((-p + c / 2) / c));
}

QFont ChooseFont(const char* family, int points) {
  QFont font = QApplication::font();
  // Candidates are tried in order, and a null family is skipped; if none is installed, the
  // application font's family stays.
  const char* candidates[] = {family, "Microsoft Sans Serif", "Liberation Sans", "Arimo", "DejaVu Sans"};
  for (const char* name : candidates) {
    if (name != nullptr && QFontDatabase::hasFamily(QString::fromLatin1(name))) {
      font.setFamily(QString::fromLatin1(name));
      break;
    }
  }
  // A point size of 0 or less keeps the application font's size.
  if (points > 0) font.setPointSize(points);
  return font;
}

BaseUnits UnitsOf(const QFont& font) {
  const QFontMetrics fm(font);
  const int letters = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // The width of 52 letters divided by 26 is twice the average width, so adding 1 and halving
  // rounds it: a width of 364 gives 14, then 7.
  return {(letters / 26 + 1) / 2, fm.height()};
}

QSize TextBox(const QFontMetrics& fm, const QString& text, int width) {
  // The 100000-pixel height leaves only the width to limit wrapping.
  return fm.boundingRect(QRect(0, 0, width, 100000), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text).size();
}

}  // namespace kelvara::toolkit::qt
