// SPDX-License-Identifier: MIT
// What the Win32 implementation of the toolkit shares between its files: the
// dialog's window record, image data and the conversions between the bytes
// the toolkit header speaks and the UTF-16 texts of the Windows API. Private
// to toolkit/win32/.
#ifndef KELVARA_TOOLKIT_WIN32_WIN32_INTERNAL_H_
#define KELVARA_TOOLKIT_WIN32_WIN32_INTERNAL_H_

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/implementation.h"
#include "toolkit/toolkit.h"
#include "toolkit/win32/toolkit_win32.h"

namespace kelvara::toolkit {

struct Image::Data {
  ~Data() {
    if (bitmap != nullptr) DeleteObject(bitmap);
  }
  ImageKind kind = ImageKind::kIcon;
  std::wstring path;         // icons are loaded from it at the size a button needs
  HBITMAP bitmap = nullptr;  // bitmaps, loaded once
};

namespace win32 {

// The system menu's entry that shows the About text (a multiple of 16 below
// the system's own commands).
inline constexpr UINT kAboutCommand = 0x0010;

// A text held in bytes, as UTF-16 and back. Texts and paths alike are UTF-8
// (the core turns paths into UTF-16 the same way).
std::wstring FromBytes(std::string_view text);
std::string ToBytes(std::wstring_view text);

// The text of a window.
std::wstring WindowText(HWND window);

// What the dialog keeps for a control with an id.
struct Control {
  const ControlTemplate* t = nullptr;
  HWND hwnd = nullptr;
  std::string caption;  // a button's text, also when it shows an image
  int selection = -1;   // a list's selection as the user last left it
};

}  // namespace win32

struct Dialog::Window : ControlTable<win32::Control, HWND> {
  using Control = win32::Control;

  explicit Window(Dialog& d) : owner(d) {}
  ~Window();

  // The dialog procedure: the owner's callbacks for the controls'
  // notifications, Enter, Esc, the close box and the About entry.
  static INT_PTR CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  INT_PTR Handle(UINT message, WPARAM wparam);

  // Ends the modal run with id unless the close check keeps the dialog open.
  void Close(int id);
  void ShowAbout() { owner.ShowAbout(); }

  Dialog& owner;
  HWND hwnd = nullptr;
  int quiet = 0;  // > 0 while the program sets a value: no callback runs
  bool shown = false;
  bool ended = false;
  int result = 0;
  HWND tooltips = nullptr;       // the tooltip window, made by the first SetToolTip
  std::vector<HICON> icons;      // made for this dialog, destroyed with it
  std::vector<Image> images;     // bitmaps shown on buttons, kept while shown
  std::vector<HBITMAP> bitmaps;  // drawn for the display's scaling, destroyed with it
  // The template font's dialog base units at 96 DPI and the DPI the dialog
  // is laid out for; zero base units: the dialog manager's own layout.
  SIZE base_at_96{};
  int dpi = 96;
};

}  // namespace kelvara::toolkit

#endif  // KELVARA_TOOLKIT_WIN32_WIN32_INTERNAL_H_
