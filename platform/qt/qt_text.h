// SPDX-License-Identifier: MIT
// Kelvara's texts as Qt text and back, for the Qt toolkit and the Qt preview.
//
// Kelvara holds its texts in UTF-8; which characters a file's bytes stand for
// is decided once, where the file is read (ShownText, io/text_encoding.h).
// These adapters only change UTF-8 into a QString and back.
#ifndef KELVARA_PLATFORM_QT_QT_TEXT_H_
#define KELVARA_PLATFORM_QT_QT_TEXT_H_

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

namespace kelvara::qt_text {

// UTF-8 as Qt text; a byte that is not UTF-8 becomes U+FFFD.
inline QString FromUtf8(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Qt text as UTF-8.
inline std::string ToUtf8(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace kelvara::qt_text

#endif  // KELVARA_PLATFORM_QT_QT_TEXT_H_
