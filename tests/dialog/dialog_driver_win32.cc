// SPDX-License-Identifier: MIT
// The dialog driver on Win32: the window messages a user's keys and clicks
// produce, sent to the real controls. Keys that the dialog manager handles
// (Enter, Esc, F1) are posted and pumped through the modal run's own message
// handling.
#include <windows.h>

#include <map>

#include "dialog_driver.h"
#include "toolkit/win32/toolkit_win32.h"

namespace kelvara::testing {
namespace {

// This uses the two-call pattern: the first call, with no buffer, counts the UTF-16 units, and the
// second fills a string of that size. Empty text returns early, so no zero-length conversion is
// attempted.
std::wstring Wide(std::string_view text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
  return bytes;
}

std::wstring WindowText(HWND window) {
  // The buffer has one extra unit for the terminating null that GetWindowTextW writes. Resizing to
  // the returned count drops that null.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

bool HasClass(HWND window, const wchar_t* name) {
  // The zeroed buffer makes a failed lookup compare as an empty name. Names are compared
  // case-insensitively and truncated to 63 characters.
  wchar_t buffer[64] = {};
  GetClassNameW(window, buffer, 64);
  return window != nullptr && lstrcmpiW(buffer, name) == 0;
}

// Scripts waiting for a thread timer, by timer id.
std::map<UINT_PTR, std::function<void()>>& Scripts() {
  // This map is shared by RunWhenShown, which files each script under its timer id, and RunScript,
  // which takes it out.
  static std::map<UINT_PTR, std::function<void()>> scripts;
  return scripts;
}

void CALLBACK RunScript(HWND, UINT, UINT_PTR timer, DWORD) {
  // The timer is killed first, so it fires only once. The entry is moved out and erased before the
  // call, so the map no longer holds it while the script runs, even if the script pumps messages
  // or files another script.
  KillTimer(nullptr, timer);
  auto it = Scripts().find(timer);
  if (it == Scripts().end()) return;
  const std::function<void()> script = std::move(it->second);
  Scripts().erase(it);
  script();
}

}  // namespace

void DialogDriver::RunWhenShown(std::function<void()> script) {
  // A thread timer fires from the modal run's message loop, once the
  // dialog's showing and painting are done.
  const UINT_PTR timer = SetTimer(nullptr, 0, 0, RunScript);
  Scripts()[timer] = std::move(script);
}

bool DialogDriver::Type(int id, std::string_view text) {
  HWND edit = toolkit::ControlWindow(dialog_, id);
  if (!HasClass(edit, L"Edit")) return false;
  SetFocus(edit);
  // The selection collapses at the end of the text, so each WM_CHAR inserts after the existing
  // text. An lParam of 1 is a repeat count of one.
  const LRESULT end = GetWindowTextLengthW(edit);
  SendMessageW(edit, EM_SETSEL, end, end);
  // Each UTF-16 unit is its own WM_CHAR, so a character beyond U+FFFF arrives as two surrogate
  // messages.
  for (const wchar_t c : Wide(text)) SendMessageW(edit, WM_CHAR, c, 1);
  return true;
}

bool DialogDriver::Retype(int id, std::string_view text) {
  HWND edit = toolkit::ControlWindow(dialog_, id);
  if (!HasClass(edit, L"Edit")) return false;
  SetFocus(edit);
  // Selecting 0 to -1 selects all the text, which the Delete press then removes.
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SendMessageW(edit, WM_KEYDOWN, VK_DELETE, 1);
  // On key-up, bit 30 (key was down) and bit 31 (being released) mark a real release.
  SendMessageW(edit, WM_KEYUP, VK_DELETE, 1 | (1u << 30) | (1u << 31));
  for (const wchar_t c : Wide(text)) SendMessageW(edit, WM_CHAR, c, 1);
  return true;
}

bool DialogDriver::Click(int id) {
  HWND button = toolkit::ControlWindow(dialog_, id);
  if (!HasClass(button, L"Button")) return false;
  SendMessageW(button, BM_CLICK, 0, 0);
  return true;
}

bool DialogDriver::SelectEntry(int id, int k) {
  HWND list = toolkit::ControlWindow(dialog_, id);
  if (!HasClass(list, L"ListBox") || k < 1 || k > SendMessageW(list, LB_GETCOUNT, 0, 0)) return false;
  // Scrolling the entry to the top keeps its rectangle inside the client area, so the click point
  // falls on it.
  SendMessageW(list, LB_SETTOPINDEX, k - 1, 0);
  RECT r;
  SendMessageW(list, LB_GETITEMRECT, k - 1, reinterpret_cast<LPARAM>(&r));
  // MAKELPARAM packs the centre's x in the low word and y in the high word, in client coordinates.
  const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(list, WM_LBUTTONUP, 0, at);
  return true;
}

void DialogDriver::PressKey(int id, Key key) {
  HWND target = id == 0 ? toolkit::DialogWindow(dialog_) : toolkit::ControlWindow(dialog_, id);
  if (target == nullptr) return;
  // Focusing the control makes the keys arrive as if typed in it, as the dialog manager expects.
  if (id != 0) SetFocus(target);
  const WPARAM code = key == Key::kEnter ? VK_RETURN : key == Key::kEscape ? VK_ESCAPE : VK_F1;
  // The keys are posted, not sent, so they pass through the queue and reach HandleDialogMessage.
  // That is where Enter, Esc and F1 get their dialog meaning.
  PostMessageW(target, WM_KEYDOWN, code, 1);
  PostMessageW(target, WM_KEYUP, code, 1 | (1u << 30) | (1u << 31));
  MSG message;
  // The queue is drained until empty. A WM_QUIT taken here is posted again, so the enclosing loop
  // still sees it and ends.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    // Messages the dialog does not take are translated and dispatched as in a normal loop.
    // TranslateMessage also produces WM_CHAR from key messages.
    if (!toolkit::HandleDialogMessage(dialog_, message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

void DialogDriver::CloseBox() {
  // This sends SC_CLOSE, the same system command the close box produces.
  if (HWND d = toolkit::DialogWindow(dialog_)) SendMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0);
}

bool DialogDriver::ChooseAbout() {
  HWND d = toolkit::DialogWindow(dialog_);
  if (d == nullptr) return false;
  // The system menu is scanned by position. The first item whose text matches exactly and
  // case-sensitively is sent as a WM_SYSCOMMAND, as choosing it would.
  HMENU menu = GetSystemMenu(d, FALSE);
  for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
    wchar_t text[64] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
    if (lstrcmpW(text, L"About Kelvara") == 0) {
      SendMessageW(d, WM_SYSCOMMAND, GetMenuItemID(menu, i), 0);
      return true;
    }
  }
  return false;
}

std::string DialogDriver::Text(int id) {
  HWND edit = toolkit::ControlWindow(dialog_, id);
  return HasClass(edit, L"Edit") ? Utf8(WindowText(edit)) : std::string();
}

bool DialogDriver::Visible(int id) {
  HWND window = id == 0 ? toolkit::DialogWindow(dialog_) : toolkit::ControlWindow(dialog_, id);
  return window != nullptr && IsWindowVisible(window);
}

bool DialogDriver::IsDefault(int id) {
  HWND button = toolkit::ControlWindow(dialog_, id);
  // The dialog's default button is the one whose style type, masked by BS_TYPEMASK, is
  // BS_DEFPUSHBUTTON.
  return HasClass(button, L"Button") && (GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

std::string DialogDriver::Caption() {
  HWND d = toolkit::DialogWindow(dialog_);
  return d == nullptr ? std::string() : Utf8(WindowText(d));
}

int DialogDriver::EntryCount(int id) {
  HWND list = toolkit::ControlWindow(dialog_, id);
  return HasClass(list, L"ListBox") ? static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0)) : 0;
}

std::string DialogDriver::EntryText(int id, int k) {
  HWND list = toolkit::ControlWindow(dialog_, id);
  if (!HasClass(list, L"ListBox") || k < 1 || k > SendMessageW(list, LB_GETCOUNT, 0, 0)) return {};
  const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, k - 1, 0);
  // LB_GETTEXTLEN counts no terminating null, so the buffer gets one extra unit, which the resize
  // then drops.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  SendMessageW(list, LB_GETTEXT, k - 1, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return Utf8(text);
}

}  // namespace kelvara::testing
