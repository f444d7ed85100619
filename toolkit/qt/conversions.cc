// SPDX-License-Identifier: MIT
// The Qt toolkit's small conversions between bytes, dialog units and fonts.
#include "toolkit/qt/qt_internal.h"

namespace kelvara::toolkit::qt {

QString FromBytes(std::string_view text, bool path) {
  const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
  if (path) return QFile::decodeName(bytes);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = utf8.decode(bytes);
  return utf8.hasError() ? QString::fromLatin1(bytes) : decoded;
}

std::string ToBytes(const QString& text, bool path) {
  const QByteArray bytes = path ? QFile::encodeName(text) : text.toUtf8();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

int MulDiv(int a, int b, int c) {
  const long long p = static_cast<long long>(a) * b;
  return static_cast<int>(p >= 0 ? (p + c / 2) / c : -((-p + c / 2) / c));
}

QFont ChooseFont(const char* family, int points) {
  QFont font = QApplication::font();
  const char* candidates[] = {family, "Microsoft Sans Serif", "Liberation Sans", "Arimo", "DejaVu Sans"};
  for (const char* name : candidates) {
    if (name != nullptr && QFontDatabase::hasFamily(QString::fromLatin1(name))) {
      font.setFamily(QString::fromLatin1(name));
      break;
    }
  }
  if (points > 0) font.setPointSize(points);
  return font;
}

BaseUnits UnitsOf(const QFont& font) {
  const QFontMetrics fm(font);
  const int letters = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return {(letters / 26 + 1) / 2, fm.height()};
}

QSize TextBox(const QFontMetrics& fm, const QString& text, int width) {
  return fm.boundingRect(QRect(0, 0, width, 100000), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text).size();
}

}  // namespace kelvara::toolkit::qt
