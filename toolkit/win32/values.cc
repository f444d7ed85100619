// SPDX-License-Identifier: MIT
// Control values, notifications and callbacks, the modal run, and access to
// the windows for tests.
#include <algorithm>
#include <string_view>
#include <tuple>

#include "platform/win32/display.h"
#include "toolkit/win32/win32_internal.h"

#include <commctrl.h>

namespace kelvara::toolkit {
using namespace win32;

namespace {

// The largest of the usual icon sizes that leaves a small margin in a
// button of this size.
int IconSizeFor(HWND button) {
  RECT r;
  GetClientRect(button, &r);
  // The room is the client area's shorter side less a 6-pixel margin: a 30 by 28 button gives 22,
  // so 16 and 20 fit and 20 is chosen.
  const int room = std::min(r.right - r.left, r.bottom - r.top) - 6;
  int size = 16;
  // The sizes rise, so the last one that fits wins; when even 16 does not fit (room under 16), 16
  // is still returned.
  for (int s : {16, 20, 24, 32, 40, 48, 64}) {
    if (s <= room) size = s;
  }
  return size;
}

// A bitmap drawn for a scaled display, beside the one for 100 %: for
// "LoadX-1.bmp" at 150 % "LoadX-1@150.bmp", else the next smaller scaling
// there is a drawing for. nullptr when there is none (the 100 % drawing is
// then shown as it is, small but sharp).
HBITMAP BitmapForDpi(const std::wstring& path, UINT dpi) {
  const std::size_t dot = path.find_last_of(L'.');
  // A path without a dot, or a display at 100 % or less, has no scaled drawing to look for.
  if (dot == std::wstring::npos || dpi <= 96) return nullptr;
  for (const int percent : {200, 175, 150, 125}) {
    // A scaling above the display's is skipped: at 144 DPI (150 %), 200 and 175 give 19200 and
    // 16800, both over 14400, so 150 is tried first and 125 only if the 150 file will not load.
    if (percent * 96 > static_cast<int>(dpi) * 100) continue;
    const std::wstring scaled = path.substr(0, dot) + L"@" + std::to_wstring(percent) + path.substr(dot);
    if (auto bitmap = static_cast<HBITMAP>(LoadImageW(nullptr, scaled.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE))) {
      return bitmap;
    }
  }
  return nullptr;
}

}  // namespace

INT_PTR CALLBACK Dialog::Window::Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    // The Window pointer Initialise passes to CreateDialogIndirectParamW arrives here and is kept
    // on the window; messages before this one find no pointer and get the default handling.
    SetWindowLongPtrW(hwnd, DWLP_USER, lparam);
    return TRUE;  // the focus goes to the first control with a tab stop
  }
  auto* w = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  // Initialise sets w->hwnd only when CreateDialogIndirectParamW returns, so messages sent during
  // creation also get the default handling.
  if (w == nullptr || w->hwnd != hwnd) return FALSE;
  return w->Handle(message, wparam);
}

namespace {

// True when a first half of a UTF-16 pair (a high surrogate) is not followed
// by its second half.
bool HoldsHalfACharacter(std::wstring_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF;
    if (!high) continue;
    if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return true;
    ++i;
  }
  return false;
}

}  // namespace

INT_PTR Dialog::Window::Handle(UINT message, WPARAM wparam) {
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      const int code = HIWORD(wparam);
      // SetInteger and SetText raise quiet around their own changes, so notifications caused by
      // the program run no callbacks.
      if (quiet > 0) return TRUE;
      Control* c = Find(id);
      if (c == nullptr) {
        // Enter and Esc without a control of their id.
        if ((id == IDOK || id == IDCANCEL) && code == BN_CLICKED) Close(id);
        return TRUE;
      }
      switch (c->t->kind) {
        case ControlKind::kEdit:
          // A character beyond U+FFFF comes as two UTF-16 units, a key
          // message each: the text between them holds half a character,
          // and the second half reports the change whole.
          if (code == EN_CHANGE && !HoldsHalfACharacter(WindowText(c->hwnd))) owner.Run(id, kChanged);
          break;
        case ControlKind::kListBox:
          if (code == LBN_SELCHANGE) {
            // Only a new selection counts, as in a list that selects on click.
            const int selection = static_cast<int>(SendMessageW(c->hwnd, LB_GETCURSEL, 0, 0));
            // c->selection is also refreshed by SetInteger, so a click on the entry already
            // selected reports nothing.
            if (selection != c->selection) {
              c->selection = selection;
              owner.Run(id, kSelected);
            }
          }
          break;
        case ControlKind::kPushButton:
        case ControlKind::kDefaultPushButton:
          if (code == BN_CLICKED) {
            if (!IsWindowEnabled(c->hwnd)) break;  // Enter or Esc for a disabled button
            // A button without a callback ends the modal run with its own id as the result.
            if (owner.HasCallback(id)) {
              owner.Run(id, kClicked);
            } else {
              Close(id);
            }
          }
          break;
        default:
          break;
      }
      return TRUE;
    }
    case DM_GETDEFID:
      // A dialog procedure returns values through DWLP_MSGRESULT; IDOK is always named as the
      // default button, whatever the template holds.
      SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, MAKELONG(IDOK, DC_HASDEFID));
      return TRUE;
    case WM_CLOSE:
      // While the runtime is waiting on a program, the close box does nothing, so the dialog
      // cannot end under the wait in RunProgram.
      if (!owner.runtime().Waiting()) Close(IDCANCEL);
      return TRUE;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of a system command's value, so they are masked off
      // before comparing.
      if ((wparam & 0xFFF0) == kAboutCommand) {
        ShowAbout();
        return TRUE;
      }
      return FALSE;
    case WM_HELP:
      ShowAbout();
      return TRUE;
    default:
      return FALSE;
  }
}

void Dialog::Window::Close(int id) {
  if (!owner.MayClose(id)) return;
  // RunModal's loop watches ended and returns result.
  ended = true;
  result = id;
  // The window is only hidden, so a later RunModal can show it again; ~Window destroys it.
  ShowWindow(hwnd, SW_HIDE);
}

void Dialog::SetInteger(int id, int value, Index index) {
  Window::Control* c = window_ ? window_->Find(id) : nullptr;
  if (c != nullptr && c->t->kind == ControlKind::kEdit && index == Index::kCaret) {
    const std::string text = ToBytes(WindowText(c->hwnd));
    // The caret is given in UTF-8 bytes, clamped to 0 to the text's length, and turned into UTF-16
    // units by converting the text before it: with "éa", 2 bytes before the caret become 1 unit.
    const std::size_t before = std::min(static_cast<std::size_t>(std::max(value, 0)), text.size());
    const WPARAM at = FromBytes(std::string_view(text).substr(0, before)).size();
    SendMessageW(c->hwnd, EM_SETSEL, at, static_cast<LPARAM>(at));
    return;
  }
  if (c == nullptr || c->t->kind != ControlKind::kListBox) return;
  ++window_->quiet;
  if (index == Index::kEntryCount) {
    const int count = std::max(value, 0);
    // Entries are removed from the end and added as empty strings until the count matches; a
    // negative count empties the list.
    while (SendMessageW(c->hwnd, LB_GETCOUNT, 0, 0) > count) {
      SendMessageW(c->hwnd, LB_DELETESTRING, SendMessageW(c->hwnd, LB_GETCOUNT, 0, 0) - 1, 0);
    }
    while (SendMessageW(c->hwnd, LB_GETCOUNT, 0, 0) < count) {
      SendMessageW(c->hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L""));
    }
  } else if (index == Index::kSelection) {
    const int count = static_cast<int>(SendMessageW(c->hwnd, LB_GETCOUNT, 0, 0));
    // Selections count from 1; 0 or a number beyond the entries clears the selection (-1).
    SendMessageW(c->hwnd, LB_SETCURSEL, value >= 1 && value <= count ? value - 1 : -1, 0);
  }
  // The cached selection follows the list's real one, so Handle compares a user's choice against
  // it.
  c->selection = static_cast<int>(SendMessageW(c->hwnd, LB_GETCURSEL, 0, 0));
  --window_->quiet;
}

int Dialog::GetInteger(int id, Index index) const {
  const Window::Control* c = window_ ? window_->Find(id) : nullptr;
  if (c != nullptr && c->t->kind == ControlKind::kEdit && index == Index::kCaret) {
    DWORD start = 0, end = 0;
    SendMessageW(c->hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::wstring text = WindowText(c->hwnd);
    // The caret is the end of the selection, reported as the UTF-8 length of the text before it.
    return static_cast<int>(ToBytes(std::wstring_view(text).substr(0, std::min<std::size_t>(end, text.size()))).size());
  }
  if (c == nullptr || c->t->kind != ControlKind::kListBox) return 0;
  if (index == Index::kEntryCount) return static_cast<int>(SendMessageW(c->hwnd, LB_GETCOUNT, 0, 0));
  if (index == Index::kSelection) {
    const LRESULT selection = SendMessageW(c->hwnd, LB_GETCURSEL, 0, 0);
    // LB_ERR (no selection) becomes 0, else the 0-based index becomes 1-based.
    return selection == LB_ERR ? 0 : static_cast<int>(selection) + 1;
  }
  return 0;
}

void Dialog::SetText(int id, std::string_view text) {
  Window::Control* c = window_ ? window_->Find(id) : nullptr;
  if (c == nullptr) return;
  const std::wstring value = FromBytes(text);
  ++window_->quiet;
  switch (c->t->kind) {
    case ControlKind::kPushButton:
    case ControlKind::kDefaultPushButton:
      // A button's caption is kept in c->caption, and GetText returns it rather than the window's
      // text.
      c->caption = std::string(text);
      SetWindowTextW(c->hwnd, value.c_str());
      break;
    case ControlKind::kEdit:
    case ControlKind::kLabel:
    case ControlKind::kGroupBox:
      SetWindowTextW(c->hwnd, value.c_str());
      break;
    default:
      break;
  }
  --window_->quiet;
}

void Dialog::SetText(int id, std::string_view text, int entry) {
  Window::Control* c = window_ ? window_->Find(id) : nullptr;
  if (c == nullptr || c->t->kind != ControlKind::kListBox) return;
  const int count = static_cast<int>(SendMessageW(c->hwnd, LB_GETCOUNT, 0, 0));
  if (entry < 1 || entry > count) return;
  const std::wstring value = FromBytes(text);
  ++window_->quiet;
  // Replacing an entry deletes and reinserts it, which can move the selection, so it is restored
  // by index afterwards.
  const LRESULT selection = SendMessageW(c->hwnd, LB_GETCURSEL, 0, 0);
  SendMessageW(c->hwnd, LB_DELETESTRING, entry - 1, 0);
  SendMessageW(c->hwnd, LB_INSERTSTRING, entry - 1, reinterpret_cast<LPARAM>(value.c_str()));
  if (selection != LB_ERR) SendMessageW(c->hwnd, LB_SETCURSEL, selection, 0);
  --window_->quiet;
}

std::string Dialog::GetText(int id) const {
  const Window::Control* c = window_ ? window_->Find(id) : nullptr;
  if (c == nullptr) return {};
  switch (c->t->kind) {
    case ControlKind::kPushButton:
    case ControlKind::kDefaultPushButton:
      return c->caption;
    case ControlKind::kListBox: {
      const LRESULT selection = SendMessageW(c->hwnd, LB_GETCURSEL, 0, 0);
      if (selection == LB_ERR) return {};
      const LRESULT length = SendMessageW(c->hwnd, LB_GETTEXTLEN, selection, 0);
      if (length == LB_ERR) return {};
      // One more unit for the terminating null LB_GETTEXT writes; the resize drops it.
      std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
      SendMessageW(c->hwnd, LB_GETTEXT, selection, reinterpret_cast<LPARAM>(text.data()));
      text.resize(static_cast<std::size_t>(length));
      return ToBytes(text);
    }
    default:
      return ToBytes(WindowText(c->hwnd));
  }
}

void Dialog::SetLogical(int id, bool value, Index index) {
  Window::Control* c = window_ ? window_->Find(id) : nullptr;
  if (c == nullptr || index != Index::kEnabled) return;
  EnableWindow(c->hwnd, value ? TRUE : FALSE);
}

bool Dialog::GetLogical(int id, Index index) const {
  const Window::Control* c = window_ ? window_->Find(id) : nullptr;
  if (c == nullptr || index != Index::kEnabled) return false;
  return IsWindowEnabled(c->hwnd) != FALSE;
}

void Dialog::SetIcon(const Image& image) {
  // Only icon files are used for the caption bar; a bitmap image is ignored.
  if (!window_ || image.empty() || image.data()->kind != ImageKind::kIcon) return;
  for (const auto& [kind, metric_x, metric_y] :
       {std::tuple{ICON_BIG, SM_CXICON, SM_CYICON}, std::tuple{ICON_SMALL, SM_CXSMICON, SM_CYSMICON}}) {
    HICON icon =
        static_cast<HICON>(LoadImageW(nullptr, image.data()->path.c_str(), IMAGE_ICON, GetSystemMetrics(metric_x),
                                      GetSystemMetrics(metric_y), LR_LOADFROMFILE));
    if (icon == nullptr) continue;
    // Each loaded icon stays in icons until ~Window destroys it, since the window keeps using it.
    window_->icons.push_back(icon);
    SendMessageW(window_->hwnd, WM_SETICON, kind, reinterpret_cast<LPARAM>(icon));
  }
}

void Dialog::SetImage(int id, const Image& image) {
  Window::Control* c = window_ ? window_->Find(id) : nullptr;
  if (c == nullptr || image.empty()) return;
  if (c->t->kind != ControlKind::kPushButton && c->t->kind != ControlKind::kDefaultPushButton) return;
  const Image::Data& data = *image.data();
  if (data.kind == ImageKind::kIcon) {
    // The icon file's image nearest the size the button has room for.
    const int size = IconSizeFor(c->hwnd);
    HICON icon = static_cast<HICON>(LoadImageW(nullptr, data.path.c_str(), IMAGE_ICON, size, size, LR_LOADFROMFILE));
    if (icon == nullptr) return;
    window_->icons.push_back(icon);
    // The style is switched between BS_ICON and BS_BITMAP so the button draws the kind of image it
    // is given.
    SetWindowLongPtrW(c->hwnd, GWL_STYLE, (GetWindowLongPtrW(c->hwnd, GWL_STYLE) & ~BS_BITMAP) | BS_ICON);
    SendMessageW(c->hwnd, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
  } else if (data.bitmap != nullptr) {
    HBITMAP shown = BitmapForDpi(data.path, display::WindowDpi(window_->hwnd));
    if (shown != nullptr) {
      // A scaled drawing is loaded here, so the dialog owns it and ~Window deletes it.
      window_->bitmaps.push_back(shown);
    } else {
      // The 100 % bitmap belongs to the Image's data, so the Image is held in images for as long
      // as the button shows it.
      window_->images.push_back(image);
      shown = data.bitmap;
    }
    SetWindowLongPtrW(c->hwnd, GWL_STYLE, (GetWindowLongPtrW(c->hwnd, GWL_STYLE) & ~BS_ICON) | BS_BITMAP);
    SendMessageW(c->hwnd, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(shown));
  }
  InvalidateRect(c->hwnd, nullptr, TRUE);
}

int Dialog::RunModal() {
  if (!window_ || window_->hwnd == nullptr) return 0;
  Window& w = *window_;
  // Reset so the same dialog can be run again after an earlier run ended.
  w.ended = false;
  ShowWindow(w.hwnd, SW_SHOW);
  SetForegroundWindow(w.hwnd);
  UpdateWindow(w.hwnd);
  // Callbacks get kInitialise only on the first run, not on later ones.
  if (!w.shown) {
    w.shown = true;
    Run(template_id_, kInitialise);
  }
  MSG message;
  while (!w.ended) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      // The program is asked to quit: end the run as Esc does, and let the
      // outer loop see the request too.
      PostQuitMessage(static_cast<int>(message.wParam));
      w.ended = true;
      w.result = IDCANCEL;
      ShowWindow(w.hwnd, SW_HIDE);
      break;
    }
    // On a GetMessageW error the run ends and returns whatever result is stored.
    if (got == -1) break;
    if (!HandleDialogMessage(*this, message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return w.result;
}

// ---------------------------------------------------------------- Win32 access

bool HandleDialogMessage(Dialog& dialog, MSG& message) {
  Dialog::Window* w = dialog.window();
  if (w == nullptr || w->hwnd == nullptr) return false;
  // F1 shows About only when pressed in the dialog or one of its controls.
  const bool ours = message.hwnd == w->hwnd || IsChild(w->hwnd, message.hwnd);
  if (ours && message.message == WM_KEYDOWN && message.wParam == VK_F1) {
    w->ShowAbout();
    return true;
  }
  // IsDialogMessageW dispatches the message itself when it handles it, so RunModal must not
  // dispatch it again.
  return IsDialogMessageW(w->hwnd, &message) != FALSE;
}

HWND DialogWindow(Dialog& dialog) { return dialog.window() ? dialog.window()->hwnd : nullptr; }

HWND ControlWindow(Dialog& dialog, int id) {
  const Dialog::Window::Control* c = dialog.window() ? dialog.window()->Find(id) : nullptr;
  return c == nullptr ? nullptr : c->hwnd;
}

HWND ControlAtPlace(Dialog& dialog, int place) { return dialog.window() ? dialog.window()->AtPlace(place) : nullptr; }

void Dialog::SetToolTip(int id, std::string_view text) {
  Window::Control* c = window_ ? window_->Find(id) : nullptr;
  if (c == nullptr || c->hwnd == nullptr) return;
  Window& w = *window_;
  // One tooltip window per dialog, created on the first call and reused for every control after
  // it.
  if (w.tooltips == nullptr) {
    // Owned by the dialog, so it goes when the dialog goes.
    w.tooltips =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, w.hwnd, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (w.tooltips == nullptr) return;
  }
  std::wstring words = FromBytes(text);
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  // TTF_IDISHWND makes uId the control's window, and TTF_SUBCLASS lets the tooltip watch that
  // control's mouse messages itself.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = w.hwnd;
  tool.uId = reinterpret_cast<UINT_PTR>(c->hwnd);
  tool.lpszText = words.data();
  // The old tool is removed first, so calling again for the same control replaces its text instead
  // of adding a second tool.
  SendMessageW(w.tooltips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageW(w.tooltips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace kelvara::toolkit
