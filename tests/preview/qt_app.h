// SPDX-License-Identifier: MIT
// The one QApplication the Qt tests of the preview share (offscreen: the
// tests' ENVIRONMENT sets QT_QPA_PLATFORM). It is made before the first test
// and destroyed after the last, before the program's exit handlers run.
#ifndef KELVARA_TESTS_PREVIEW_QT_APP_H_
#define KELVARA_TESTS_PREVIEW_QT_APP_H_

#include <QApplication>

namespace kelvara::testing {

QApplication& App();

}  // namespace kelvara::testing

#endif  // KELVARA_TESTS_PREVIEW_QT_APP_H_
