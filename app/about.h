// SPDX-License-Identifier: MIT
// The About text every Kelvara program shows: by --version, in the dialog's
// About box and in the preview's. The programs' main routines hand it to the
// layers below.
#ifndef KELVARA_APP_ABOUT_H_
#define KELVARA_APP_ABOUT_H_

#include <string>

namespace kelvara {

// The version and the maker's notice, one line each.
inline std::string AboutText() {
  return "Kelvara " KELVARA_VERSION
         "\nCable truss geometry for the VESTRA analysis program"
         "\nCopyright (C) 2026 the Kelvara developers";
}

}  // namespace kelvara

#endif  // KELVARA_APP_ABOUT_H_
