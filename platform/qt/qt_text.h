// SPDX-License-Identifier: MIT
// Kelvara's texts as Qt text and back, for the Qt toolkit and the Qt preview.
//
// Kelvara holds its texts in UTF-8 and a file's titles and unit names in the
// bytes the file holds; which characters those bytes stand for is decided
// once, by ShownText (io/text_encoding.h). These adapters only change UTF-8
// into a QString and back.
#ifndef KELVARA_PLATFORM_QT_QT_TEXT_H_
#define KELVARA_PLATFORM_QT_QT_TEXT_H_

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

#include "io/text_encoding.h"

namespace kelvara::qt_text {

// UTF-8 as Qt text. (Invalid UTF-8 would become U+FFFD; give such bytes to
// FromFileText instead.)
inline QString FromUtf8(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Qt text as UTF-8.
inline std::string ToUtf8(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The characters a file's bytes stand for (a title, a unit name, a message
// that quotes them), as Qt shows them.
inline QString FromFileText(std::string_view file_bytes) { return FromUtf8(ShownText(file_bytes)); }

}  // namespace kelvara::qt_text

#endif  // KELVARA_PLATFORM_QT_QT_TEXT_H_
