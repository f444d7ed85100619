// SPDX-License-Identifier: MIT
// A dialog template turned into native controls: an in-memory dialog
// template handed to the system's dialog manager, so the dialog font, the
// tab order, Enter, Esc and the controls are the system's own.
//
// Dialog units become pixels as the dialog manager converts them at 96 DPI
// (100 % scaling), times the display's scaling: at 150 % every control is
// 1.5 times as large and as far from the corner, whatever the font's own
// metrics at that size would give, so the layout keeps its proportions
// (the dialog manager alone would place by the scaled font's rounded
// metrics, a few per cent off). The font itself is the system's, at the
// display's DPI; a label whose caption needs more room grows into free room
// beside it.
#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "platform/win32/display.h"
#include "toolkit/label_layout.h"
#include "toolkit/win32/win32_internal.h"

namespace kelvara::toolkit {
using namespace win32;

namespace {

// Class atoms of the system's controls in a dialog template.
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kEditClass = 0x0081;
constexpr WORD kStaticClass = 0x0082;
constexpr WORD kListBoxClass = 0x0083;

// A DLGTEMPLATEEX and its DLGITEMTEMPLATEEX entries, built word by word.
class TemplateWriter {
 public:
  void Word(WORD w) { words_.push_back(w); }
  void Dword(DWORD d) {
    Word(LOWORD(d));
    Word(HIWORD(d));
  }
  void Text(const std::wstring& text) {
    for (wchar_t c : text) Word(static_cast<WORD>(c));
    Word(0);
  }
  // Entries start on a DWORD boundary.
  void Align() {
    if (words_.size() % 2 != 0) Word(0);
  }
  void SetWord(std::size_t at, WORD w) { words_[at] = w; }
  std::size_t size() const { return words_.size(); }
  const DLGTEMPLATE* data() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  std::vector<WORD> words_;
};

DWORD StyleOf(const ControlTemplate& c) {
  DWORD style = WS_CHILD | WS_VISIBLE;
  switch (c.kind) {
    case ControlKind::kEdit:
      style |= WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
      break;
    case ControlKind::kLabel:
      style |= WS_GROUP | SS_LEFT | SS_NOPREFIX;
      break;
    case ControlKind::kGroupBox:
      style |= BS_GROUPBOX;
      break;
    case ControlKind::kPushButton:
      style |= WS_TABSTOP | BS_PUSHBUTTON;
      break;
    case ControlKind::kDefaultPushButton:
      style |= WS_TABSTOP | BS_DEFPUSHBUTTON;
      break;
    case ControlKind::kListBox:
      style |= WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
      break;
    case ControlKind::kPicture:
      // The bitmap drawn to the control's size, so the layout stays as
      // designed at any DPI.
      style |= SS_BITMAP | SS_REALSIZECONTROL;
      break;
  }
  if (c.kind == ControlKind::kPushButton || c.kind == ControlKind::kDefaultPushButton) {
    if ((c.styles & kIconImage) != 0) style |= BS_ICON;
    if ((c.styles & kBitmapImage) != 0) style |= BS_BITMAP;
    if ((c.styles & kMultiline) != 0) style |= BS_MULTILINE;
  }
  if ((c.styles & kHidden) != 0) style &= ~static_cast<DWORD>(WS_VISIBLE);
  return style;
}

WORD ClassOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::kEdit:
      return kEditClass;
    case ControlKind::kListBox:
      return kListBoxClass;
    case ControlKind::kLabel:
    case ControlKind::kPicture:
      return kStaticClass;
    default:
      return kButtonClass;
  }
}

// "MS Sans Serif" is a bitmap font that does not scale with the screen's
// DPI; "MS Shell Dlg" is the system's dialog font of the same metrics, an
// outline font, so the template's layout holds and stays sharp.
bool IsShellFont(const char* family) {
  const std::string name = family != nullptr ? family : "";
  return name.empty() || name == "MS Sans Serif" || name == "MS Shell Dlg";
}

TemplateWriter WriteTemplate(const DialogTemplate& t, const std::vector<ControlTemplate>& controls) {
  TemplateWriter w;
  const bool shell = IsShellFont(t.font_family);
  const DWORD style =
      WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT | (shell ? DS_SHELLFONT : 0);
  w.Word(1);       // dlgVer
  w.Word(0xFFFF);  // signature: the extended form
  w.Dword(0);      // helpID
  w.Dword(0);      // exStyle
  w.Dword(style);
  w.Word(static_cast<WORD>(controls.size()));
  w.Word(0);  // x, y: DS_CENTER places the dialog
  w.Word(0);
  w.Word(static_cast<WORD>(t.width));
  w.Word(static_cast<WORD>(t.height));
  w.Word(0);  // no menu
  w.Word(0);  // the dialog class
  w.Text(FromBytes(t.caption != nullptr ? t.caption : ""));
  w.Word(static_cast<WORD>(t.font_points > 0 ? t.font_points : 8));
  w.Word(FW_NORMAL);
  w.Word(MAKEWORD(FALSE, DEFAULT_CHARSET));  // italic, charset
  w.Text(shell ? L"MS Shell Dlg" : FromBytes(t.font_family));

  for (const ControlTemplate& c : controls) {
    w.Align();
    w.Dword(0);  // helpID
    w.Dword(0);  // exStyle
    w.Dword(StyleOf(c));
    w.Word(static_cast<WORD>(c.x));
    w.Word(static_cast<WORD>(c.y));
    w.Word(static_cast<WORD>(c.width));
    w.Word(static_cast<WORD>(c.height));
    w.Dword(static_cast<DWORD>(c.id));
    w.Word(0xFFFF);
    w.Word(ClassOf(c.kind));
    const char* caption = c.caption != nullptr ? c.caption : "";
    if (c.kind == ControlKind::kPicture) {
      // The bitmap resource whose number is the caption.
      w.Word(0xFFFF);
      w.Word(static_cast<WORD>(std::atoi(caption)));
    } else {
      w.Text(FromBytes(caption));
    }
    w.Word(0);  // no creation data
  }
  return w;
}

RECT Bounds(HWND parent, HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

SIZE TextBox(HDC dc, const std::wstring& text, int width) {
  RECT r = {0, 0, width, 100000};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_LEFT | DT_TOP);
  return {r.right - r.left, r.bottom - r.top};
}

// The dialog base units of the template's font at 96 DPI, measured as the
// dialog manager measures them: the average width of the Latin letters,
// and the height of a line.
SIZE BaseUnitsAt96(const DialogTemplate& t) {
  const bool shell = IsShellFont(t.font_family);
  const int points = t.font_points > 0 ? t.font_points : 8;
  const std::wstring face = shell ? L"MS Shell Dlg 2" : FromBytes(t.font_family);
  HFONT font =
      CreateFontW(-MulDiv(points, 96, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
  HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  static constexpr wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE letters{};
  GetTextExtentPoint32W(dc, kLetters, 52, &letters);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(font);
  return {(letters.cx / 26 + 1) / 2, tm.tmHeight};
}

// A rectangle of dialog units where the dialog manager puts it at 96 DPI
// (position and size converted each on its own), with every edge then
// scaled to the dialog's DPI: each edge lies within half a pixel of the
// 96-DPI one times the scaling. Without base units of its own the dialog
// keeps the dialog manager's conversion.
RECT UnitsToPixels(const Dialog::Window& w, int x, int y, int width, int height) {
  const SIZE base = w.base_at_96;
  if (base.cx <= 0 || base.cy <= 0) {
    RECT r = {x, y, width, height};
    MapDialogRect(w.hwnd, &r);
    return {r.left, r.top, r.left + r.right, r.top + r.bottom};
  }
  const auto scaled = [&](int pixels_at_96) { return MulDiv(pixels_at_96, w.dpi, 96); };
  const int left = MulDiv(x, base.cx, 4);
  const int top = MulDiv(y, base.cy, 8);
  const int right = left + MulDiv(width, base.cx, 4);
  const int bottom = top + MulDiv(height, base.cy, 8);
  return {scaled(left), scaled(top), scaled(right), scaled(bottom)};
}

// Places the dialog and its controls as UnitsToPixels converts them at the
// DPI the dialog is shown at.
void ScaleLayout(Dialog::Window& w, const DialogTemplate& t) {
  const SIZE base = BaseUnitsAt96(t);
  if (base.cx <= 0 || base.cy <= 0) return;  // no such font: the dialog manager's layout stays
  w.base_at_96 = base;
  w.dpi = static_cast<int>(display::WindowDpi(w.hwnd));
  for (std::size_t i = 0; i < w.controls.size(); ++i) {
    const ControlTemplate& c = w.controls[i];
    const RECT r = UnitsToPixels(w, c.x, c.y, c.width, c.height);
    SetWindowPos(w.by_place[i], nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  }
  const RECT size = UnitsToPixels(w, 0, 0, t.width, t.height);
  RECT window;
  RECT client;
  GetWindowRect(w.hwnd, &window);
  GetClientRect(w.hwnd, &client);
  const int width = size.right + (window.right - window.left) - client.right;
  const int height = size.bottom + (window.bottom - window.top) - client.bottom;
  // Centred on the work area of its monitor, as DS_CENTER placed it.
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(w.hwnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  const int left = work.left + std::max(0, static_cast<int>(work.right - work.left - width) / 2);
  const int top = work.top + std::max(0, static_cast<int>(work.bottom - work.top - height) / 2);
  SetWindowPos(w.hwnd, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Labels whose captions need more room than the template gives them grow
// into the free space beside them, keeping up to 4 dialog units (as the
// layout converts them) from the control on their right.
void FitLabelCaptions(Dialog::Window& w) {
  HDC dc = GetDC(w.hwnd);
  const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(w.hwnd, WM_GETFONT, 0, 0)));
  TEXTMETRICW tm;
  GetTextMetricsW(dc, &tm);
  RECT client;
  GetClientRect(w.hwnd, &client);
  const RECT gap = UnitsToPixels(w, 0, 0, 4, 0);
  std::vector<PixelBox> boxes;
  for (HWND h : w.by_place) {
    const RECT r = Bounds(w.hwnd, h);
    boxes.push_back({r.left, r.top, r.right - r.left, r.bottom - r.top});
  }
  const std::vector<PixelBox> template_boxes = boxes;
  const LabelRoom room = {client.right, tm.tmHeight + tm.tmExternalLeading, gap.right};
  WidenLabels(w.controls, boxes, room, [&](std::size_t i, int width) {
    const SIZE box = TextBox(dc, WindowText(w.by_place[i]), width);
    return TextExtent{box.cx, box.cy};
  });
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    if (boxes[i] == template_boxes[i]) continue;
    SetWindowPos(w.by_place[i], nullptr, boxes[i].left, boxes[i].top, boxes[i].width, boxes[i].height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  SelectObject(dc, old);
  ReleaseDC(w.hwnd, dc);
}

}  // namespace

RECT LayoutRect(Dialog& dialog, int x, int y, int width, int height) {
  if (!dialog.window()) return {};
  return UnitsToPixels(*dialog.window(), x, y, width, height);
}

void Dialog::WindowDeleter::operator()(Window* window) const { delete window; }

Dialog::Window::~Window() {
  if (hwnd != nullptr) DestroyWindow(hwnd);
  for (HICON icon : icons) DestroyIcon(icon);
  for (HBITMAP bitmap : bitmaps) DeleteObject(bitmap);
}

void Dialog::Initialise(const DialogTemplate& t) {
  Release();
  window_.reset(new Window(*this));
  Window& w = *window_;
  template_id_ = t.id;
  w.TakeControls(t.controls);

  const TemplateWriter words = WriteTemplate(t, w.controls);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  w.hwnd =
      CreateDialogIndirectParamW(instance, words.data(), nullptr, &Window::Procedure, reinterpret_cast<LPARAM>(&w));
  if (w.hwnd == nullptr) return;

  // The children in creation order are the controls in place order.
  w.by_place.assign(w.controls.size(), nullptr);
  std::size_t place = 0;
  for (HWND h = GetWindow(w.hwnd, GW_CHILD); h != nullptr && place < w.by_place.size(); h = GetWindow(h, GW_HWNDNEXT)) {
    w.by_place[place++] = h;
  }
  for (std::size_t i = 0; i < w.controls.size(); ++i) {
    const ControlTemplate& c = w.controls[i];
    if (c.id == -1) continue;
    Window::Control& control = w.by_id[c.id];
    control.t = &c;
    control.hwnd = w.by_place[i];
    control.caption = c.caption != nullptr ? c.caption : "";
  }

  // The program's icon from the executable's resources until the program sets
  // its own.
  for (const auto& [kind, metric_x, metric_y] :
       {std::tuple{ICON_BIG, SM_CXICON, SM_CYICON}, std::tuple{ICON_SMALL, SM_CXSMICON, SM_CYSMICON}}) {
    HICON icon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(metric_x),
                                               GetSystemMetrics(metric_y), 0));
    if (icon == nullptr) continue;
    w.icons.push_back(icon);
    SendMessageW(w.hwnd, WM_SETICON, kind, reinterpret_cast<LPARAM>(icon));
  }

  // About on the system menu, and on F1 (see HandleDialogMessage).
  if (HMENU menu = GetSystemMenu(w.hwnd, FALSE)) {
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kAboutCommand, L"About Kelvara");
  }

  ScaleLayout(w, t);
  FitLabelCaptions(w);

  // Group boxes lie under the controls they frame.
  for (std::size_t i = 0; i < w.controls.size(); ++i) {
    if (w.controls[i].kind == ControlKind::kGroupBox) {
      SetWindowPos(w.by_place[i], HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }
}

}  // namespace kelvara::toolkit
