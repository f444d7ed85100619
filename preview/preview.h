// SPDX-License-Identifier: MIT
// kelvara-preview: shows an Analysis geometry file as a drawing.
//
//   kelvara-preview [FILE]                  opens FILE in the preview window;
//                                           with no FILE, offers a file chooser
//   kelvara-preview FILE --export OUT.svg   writes the drawing of FILE to OUT
//   kelvara-preview FILE --export OUT.png   (SVG or PNG by extension) and ends;
//                                           needs no display
//   kelvara-preview --help | --version
//
// RunPreview is the whole program; main() (app/kelvara_preview_main.cc) only
// calls it, with the About text the window's Help menu shows. It is
// implemented once per system: preview/qt/preview.cc on Qt,
// preview/win32/preview.cc on Win32. It reads the command line before any
// window system is touched, so --help, --version and wrong usage work
// without a display, and on Qt --export runs on the offscreen platform
// unless QT_QPA_PLATFORM names another. Messages go to standard
// error as "kelvara-preview: FILE:LINE: what is wrong".
//
// Exit status: 0 on success (also when the file chooser is cancelled), 1 for
// a file that cannot be read or a drawing that cannot be written, 2 for wrong
// usage. Started by the dialog with one absolute path, it shows that file;
// a file that cannot be read is reported in a message box and ends the
// program with status 1, and so does a window system that cannot be reached
// (no display), with a message on standard error.
#ifndef KELVARA_PREVIEW_PREVIEW_H_
#define KELVARA_PREVIEW_PREVIEW_H_

#include <string_view>

namespace kelvara::preview {

int RunPreview(int argc, char** argv, std::string_view about_text);

}  // namespace kelvara::preview

#endif  // KELVARA_PREVIEW_PREVIEW_H_
