// SPDX-License-Identifier: MIT
// The preview window's frame on Win32: the window, its menu and keys, the
// status bar, opening, watching and reading the file again, and export.
#include "preview/win32/preview_window.h"

#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

#include <algorithm>
#include <vector>

#include "platform/win32/display.h"
#include "platform/win32/system_text.h"
#include "analysis_file/read_model.h"
#include "figures/summary.h"
#include "preview/win32/export_win32.h"
#include "preview/win32/window_parts.h"

namespace kelvara::preview {

using namespace win32_window;

using system_text::Utf8FromWide;

namespace {

// Window class names registered in RegisterClasses; the constructor creates the frame and the
// drawing child from them.
constexpr wchar_t kWindowClass[] = L"KelvaraPreviewWindow";
constexpr wchar_t kViewClass[] = L"KelvaraPreviewView";

// Command ids shared by the menu and the accelerator table, so both arrive as WM_COMMAND with the
// id in LOWORD(wparam) and lparam 0, and OnCommand switches on them; the groups start at 1, 10 and
// 20.
enum Command : int {
  kOpen = 1,
  kReload,
  kExport,
  kQuit,
  kFit = 10,
  kZoomIn,
  kZoomOut,
  kNodeNumbers,
  kElementNumbers,
  kAbout = 20,
};

// Timer id checked in WM_TIMER, so only this timer runs CheckFile.
constexpr UINT_PTR kFileTimer = 1;
// How often the file is looked at; a change is read once it has held for
// one more look, so that a writer that is not done is not caught half-way.
constexpr UINT kFileTimerMs = 300;

// Reads the last-write time and size from the file's attributes without opening it; returns false
// and leaves both outputs untouched when they can't be read. The size joins the two halves: high
// 1, low 5 gives 4294967301.
bool FileStamp(const std::string& path, FILETIME* time, ULONGLONG* size) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data)) return false;
  *time = data.ftLastWriteTime;
  *size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return true;
}

// Both halves must match exactly; no tolerance is applied.
bool SameTime(const FILETIME& a, const FILETIME& b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// The static local runs the lambda once per process, however many windows are built. Both classes
// start on DefWindowProcW; the constructor swaps in WindowProc or ViewProc after storing `this`,
// so messages sent during CreateWindowExW get default handling.
void RegisterClasses() {
  static const bool registered = [] {
    // The list view and status bar classes must be initialised before WC_LISTVIEWW and
    // STATUSCLASSNAMEW windows can be created below.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window{};
    window.cbSize = sizeof(window);
    window.lpfnWndProc = DefWindowProcW;  // replaced per window
    window.hInstance = instance;
    window.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // System colours are given as a brush by adding 1 to the colour index.
    window.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    window.lpszClassName = kWindowClass;
    RegisterClassExW(&window);
    WNDCLASSEXW view{};
    view.cbSize = sizeof(view);
    // Without CS_DBLCLKS the view gets no WM_LBUTTONDBLCLK, and double-click fitting would not
    // happen.
    view.style = CS_DBLCLKS;
    view.lpfnWndProc = DefWindowProcW;
    view.hInstance = instance;
    view.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    view.lpszClassName = kViewClass;
    RegisterClassExW(&view);
    return true;
  }();
  (void)registered;
}

}  // namespace

// Order matters: menu and accelerators first, then the frame, which is subclassed before its
// children exist; then the view, status bar and panel controls; the font goes to every child;
// FillPanel and Layout run last, once every handle is set.
Win32PreviewWindow::Win32PreviewWindow() {
  RegisterClasses();
  HINSTANCE instance = GetModuleHandleW(nullptr);

  menu_ = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, kOpen, L"&Open...\tCtrl+O");
  AppendMenuW(file, MF_STRING, kReload, L"&Reload\tF5");
  AppendMenuW(file, MF_STRING, kExport, L"&Export Drawing...\tCtrl+E");
  AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(file, MF_STRING, kQuit, L"E&xit\tCtrl+Q");
  HMENU view = CreatePopupMenu();
  AppendMenuW(view, MF_STRING, kFit, L"&Fit to Window\tF");
  AppendMenuW(view, MF_STRING, kZoomIn, L"Zoom &In\tCtrl++");
  AppendMenuW(view, MF_STRING, kZoomOut, L"Zoom &Out\tCtrl+-");
  AppendMenuW(view, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(view, MF_STRING, kNodeNumbers, L"&Node Numbers\tN");
  AppendMenuW(view, MF_STRING, kElementNumbers, L"&Element Numbers\tE");
  HMENU help = CreatePopupMenu();
  AppendMenuW(help, MF_STRING, kAbout, L"&About");
  // The popups become owned by the menu bar, and the menu bar by the window, so DestroyWindow
  // frees them all.
  AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
  AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(view), L"&View");
  AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"&Help");

  // Fit and both zooms have two keys each (main keyboard and numeric keypad, Ctrl+0 also fits);
  // every entry uses a menu id, so keys and menu reach OnCommand the same way.
  ACCEL keys[] = {
      {FVIRTKEY | FCONTROL, 'O', kOpen},
      {FVIRTKEY, VK_F5, kReload},
      {FVIRTKEY | FCONTROL, 'E', kExport},
      {FVIRTKEY | FCONTROL, 'Q', kQuit},
      {FVIRTKEY, 'F', kFit},
      {FVIRTKEY | FCONTROL, '0', kFit},
      {FVIRTKEY | FCONTROL, VK_OEM_PLUS, kZoomIn},
      {FVIRTKEY | FCONTROL, VK_ADD, kZoomIn},
      {FVIRTKEY | FCONTROL, VK_OEM_MINUS, kZoomOut},
      {FVIRTKEY | FCONTROL, VK_SUBTRACT, kZoomOut},
      {FVIRTKEY, 'N', kNodeNumbers},
      {FVIRTKEY, 'E', kElementNumbers},
  };
  // Freed in the destructor.
  accelerators_ = CreateAcceleratorTableW(keys, static_cast<int>(std::size(keys)));

  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  // The message font from the system's metrics, set on every child below; owned here and deleted
  // in the destructor.
  ui_font_ = CreateFontIndirectW(&metrics.lfMessageFont);
  // A system brush, which the destructor does not delete.
  error_brush_ = GetSysColorBrush(COLOR_BTNFACE);

  // Px reads dpi_, so it must be set before the size is worked out; it is read again once the
  // window exists.
  dpi_ = display::WindowDpi(nullptr);
  // 1280 x 760 at 100 %, scaled, but no larger than the screen's work area.
  RECT work{0, 0, Px(1280), Px(760)};
  // On success this overwrites `work` with the work area; on failure the initial rectangle stays
  // and the full scaled size is used. At 150 %, Px(1280) is 1920 and Px(760) is 1140; on a 1920 x
  // 1040 work area the window is 1920 x 1040.
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  window_ = CreateWindowExW(0, kWindowClass, kAppName, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                            CW_USEDEFAULT, std::min<int>(Px(1280), work.right - work.left),
                            std::min<int>(Px(760), work.bottom - work.top), nullptr, menu_, instance, nullptr);
  dpi_ = display::WindowDpi(window_);
  // `this` must be stored before the procedure is replaced, or WindowProc would find no object and
  // fall back to defaults.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Win32PreviewWindow::WindowProc));

  // The 10 x 10 size is a placeholder; Layout gives the real rectangle.
  view_ = CreateWindowExW(0, kViewClass, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 10, 10, window_, nullptr,
                          instance, nullptr);
  SetWindowLongPtrW(view_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(view_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Win32PreviewWindow::ViewProc));

  status_ = CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, window_,
                            nullptr, instance, nullptr);
  // SS_NOPREFIX keeps an "&" in file names and messages from turning into an underline.
  auto label = [&](const wchar_t* text) {
    return CreateWindowExW(0, L"STATIC", text, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 10, 10, window_,
                           nullptr, instance, nullptr);
  };
  // Report-style, single-selection tables with grid lines; `extra` lets the summary drop its
  // column header.
  auto list = [&](DWORD extra) {
    HWND l = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, nullptr,
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_NOSORTHEADER | LVS_SINGLESEL | extra,
                             0, 0, 10, 10, window_, nullptr, instance, nullptr);
    ListView_SetExtendedListViewStyle(l, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    return l;
  };
  reload_message_ = label(L"");
  warnings_caption_ = label(L"Geometry warnings");
  warnings_ = label(L"");
  summary_caption_ = label(L"Summary");
  summary_ = list(LVS_NOCOLUMNHEADER);
  mass_note_ = label(L"");
  groups_caption_ = label(L"Groups");
  groups_ = list(0);
  materials_caption_ = label(L"Materials");
  materials_ = list(0);
  details_caption_ = label(L"Node or element");
  details_ = label(L"");
  // Walks only the frame's direct children; FALSE skips a redraw, as Layout follows.
  for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(ui_font_), FALSE);
  }
  // Polling starts at once; CheckFile returns immediately while no path is loaded.
  SetTimer(window_, kFileTimer, kFileTimerMs, nullptr);
  FillPanel();
  Layout();
}

// The user data is cleared before DestroyWindow so messages sent during destruction get default
// handling instead of reaching a half-destroyed object; IsWindow skips this when WM_CLOSE already
// destroyed the window.
Win32PreviewWindow::~Win32PreviewWindow() {
  if (IsWindow(window_)) {
    KillTimer(window_, kFileTimer);
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    SetWindowLongPtrW(view_, GWLP_USERDATA, 0);
    DestroyWindow(window_);  // takes the menu with it
  }
  // The navigation drops its pointer into the model that is freed with this object.
  navigation_.SetModel(nullptr);  // the groups list destroyed its swatches with itself
  DestroyAcceleratorTable(accelerators_);
  DeleteObject(ui_font_);
  if (back_buffer_ != nullptr) DeleteObject(back_buffer_);
}

// Accelerators are tried first so their keys become WM_COMMAND instead of reaching the focused
// control. The loop ends when the window is gone, or when GetMessageW returns 0 (WM_QUIT from
// WM_DESTROY) or -1; the result is always 0.
int Win32PreviewWindow::Run(int show) {
  ShowWindow(window_, show);
  UpdateWindow(window_);
  SetFocus(view_);
  MSG message;
  while (IsWindow(window_) && GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (TranslateAcceleratorW(window_, accelerators_, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

// A newly opened file starts with a fresh view; only Reload keeps zoom and pan.
Status Win32PreviewWindow::Open(const std::string& path) { return Load(path, false); }

// The stamp is taken before reading, so a write during the read leaves a differing stamp and is
// caught on a later tick; if the stamp fails, zeros are kept. A failed read returns before any
// member changes.
Status Win32PreviewWindow::Load(const std::string& path, bool keep_view) {
  FILETIME time{};
  ULONGLONG size = 0;
  FileStamp(path, &time, &size);
  auto fresh = std::make_unique<AnalysisModel>();
  const Status s = ReadModel(path, fresh.get());
  if (!s.ok()) return s;
  // The navigation is switched before the move frees the old model, so it never holds a pointer to
  // freed memory.
  navigation_.SetModel(fresh.get(), keep_view);  // before the old model goes
  model_ = std::move(fresh);
  path_ = path;
  loaded_time_ = time;
  loaded_size_ = size;
  // Any half-seen change belonged to the old contents and is dropped.
  change_seen_ = false;
  SetText(reload_message_, "");
  FillPanel();
  Layout();
  ViewChanged();
  return s;
}

// Replaces both flags, syncs the check marks and repaints the drawing.
void Win32PreviewWindow::SetNumbers(const DrawOptions& numbers) {
  numbers_ = numbers;
  UpdateMenu();
  InvalidateRect(view_, nullptr, FALSE);
}

// Reload and Export stay grayed until a model is loaded.
void Win32PreviewWindow::UpdateMenu() {
  CheckMenuItem(menu_, kNodeNumbers, MF_BYCOMMAND | (numbers_.node_numbers ? MF_CHECKED : MF_UNCHECKED));
  CheckMenuItem(menu_, kElementNumbers, MF_BYCOMMAND | (numbers_.element_numbers ? MF_CHECKED : MF_UNCHECKED));
  const UINT open = MF_BYCOMMAND | (model_ ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(menu_, kReload, open);
  EnableMenuItem(menu_, kExport, open);
}

void Win32PreviewWindow::SetStatus(const std::string& text) {
  SendMessageW(status_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(Wide(text).c_str()));
}

// The length is in LOWORD; the buffer has one extra place for the terminator, which is trimmed off
// afterwards.
std::string Win32PreviewWindow::StatusText() const {
  const auto length = LOWORD(SendMessageW(status_, SB_GETTEXTLENGTHW, 0, 0));
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  SendMessageW(status_, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text.data()));
  text.resize(length);
  return Utf8FromWide(text);
}

void Win32PreviewWindow::Complain(const Status& s) {
  MessageBoxW(window_, system_text::WideFromUtf8(s.ToString()).c_str(), kAppName, MB_OK | MB_ICONERROR);
}

// A change must be seen twice in a row before reloading. Loaded (t0, 100); a tick sees (t1, 120),
// which is recorded; the next tick sees (t1, 120) again and reloads. If it had seen (t2, 150),
// that would be recorded and waited on, so a reload comes one to two periods after writes stop.
void Win32PreviewWindow::CheckFile() {
  if (path_.empty()) return;
  FILETIME time{};
  ULONGLONG size = 0;
  // A missing file changes nothing, not even a half-seen change.
  if (!FileStamp(path_, &time, &size)) return;  // the writer may be between removing and renaming
  if (SameTime(time, loaded_time_) && size == loaded_size_) {
    change_seen_ = false;
    return;
  }
  // Only a stamp equal to the one recorded on the previous tick counts as settled.
  if (change_seen_ && SameTime(time, seen_time_) && size == seen_size_) {
    Reload();
    return;
  }
  change_seen_ = true;
  seen_time_ = time;
  seen_size_ = size;
}

// On failure the current stamp is taken as loaded, so the broken contents are not read again on
// every tick, and only a further change tries again; Layout runs to make room for the message.
void Win32PreviewWindow::Reload() {
  if (path_.empty()) return;
  const Status s = Load(path_, true);
  if (s.ok()) {
    SetStatus("Read " + FileName(path_) + " again");
    return;
  }
  // The model as it was stays in view; the next change is looked for.
  FileStamp(path_, &loaded_time_, &loaded_size_);
  change_seen_ = false;
  SetText(reload_message_, "The file changed and no longer reads; this is the model as it was.\n" + s.ToString());
  SetStatus(s.ToString());
  Layout();
}

// A file that fails to read leaves the previous model shown, since Load returns before changing
// anything.
void Win32PreviewWindow::ChooseFile() {
  wchar_t name[32768] = L"";
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = window_;
  dialog.lpstrFilter = L"Analysis geometry files (*.dat)\0*.dat\0Geom files (*.geo)\0*.geo\0All files (*.*)\0*.*\0";
  dialog.lpstrFile = name;
  dialog.nMaxFile = static_cast<DWORD>(std::size(name));
  dialog.lpstrTitle = L"Open Analysis Geometry File";
  dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
  if (!GetOpenFileNameW(&dialog)) return;
  const Status s = Open(Utf8FromWide(name));
  if (!s.ok()) Complain(s);
}

// The export uses the current number toggles and the shown file's path; the status line then adds
// what the outcome reports as left out and any note.
Status Win32PreviewWindow::ExportTo(const std::string& path) {
  if (!model_) return Status::Error("no model is shown");
  ExportOptions options;
  options.numbers = numbers_;
  options.source = path_;
  ExportOutcome outcome;
  const Status s = ExportDrawing(*model_, path, options, &outcome);
  if (!s.ok()) return s;
  std::string message = "Exported to " + NativePath(path);
  const std::string left_out = LeftOutText(outcome, *model_);
  if (!left_out.empty()) message += "; " + left_out;
  if (!outcome.note.empty()) message += "; " + outcome.note;
  SetStatus(message);
  return s;
}

// The default name is the shown path with its extension replaced by .svg. The dot is cut only if
// it comes after the first character of the last name: "C:\m\truss.dat" gives "C:\m\truss",
// "C:\m.d\truss" keeps its dot, and ".hidden" is kept. With no separator, npos + 1 wraps to 0, so
// "truss.dat" still gives "truss".
void Win32PreviewWindow::ExportAs() {
  if (!model_) return;
  std::string base = path_;
  const std::size_t dot = base.find_last_of('.');
  if (dot != std::string::npos && dot > base.find_last_of("/\\") + 1) base.resize(dot);
  std::wstring start = Wide(NativePath(base) + ".svg");
  std::vector<wchar_t> name(32768, L'\0');
  // At most size - 1 characters are copied, so the zeroed last place ends the string.
  start.copy(name.data(), name.size() - 1);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = window_;
  dialog.lpstrFilter =
      L"SVG drawing (*.svg)\0*.svg\0PNG image (*.png)\0*.png\0PDF report (*.pdf)\0*.pdf\0"
      L"DXF drawing for CAD (*.dxf)\0*.dxf\0CalculiX input deck (*.inp)\0*.inp\0";
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = static_cast<DWORD>(name.size());
  dialog.lpstrDefExt = L"svg";
  dialog.lpstrTitle = L"Export Drawing or Report";
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
  if (!GetSaveFileNameW(&dialog)) return;
  std::string target = Utf8FromWide(name.data());
  // When ExportFormatOf finds no format in the chosen name, the chosen filter's extension is
  // appended; nFilterIndex is 1-based, and out-of-range values fall back to SVG. Choosing the PDF
  // filter (3) for "plot.txt" gives "plot.txt.pdf".
  if (ExportFormatOf(target) == ExportFormat::kNone) {
    static const char* const kExtensions[] = {".svg", ".png", ".pdf", ".dxf", ".inp"};
    target += kExtensions[dialog.nFilterIndex >= 1 && dialog.nFilterIndex <= 5 ? dialog.nFilterIndex - 1 : 0];
  }
  const Status s = ExportTo(target);
  if (!s.ok()) Complain(s);
}

void Win32PreviewWindow::OnCommand(int id) {
  switch (id) {
    case kOpen:
      ChooseFile();
      break;
    case kReload:
      Reload();
      break;
    case kExport:
      ExportAs();
      break;
    // Posting WM_CLOSE makes quitting take the same path as the close box.
    case kQuit:
      PostMessageW(window_, WM_CLOSE, 0, 0);
      break;
    case kFit:
      navigation_.Fit();
      ViewChanged();
      break;
    case kZoomIn:
      navigation_.ZoomIn();
      ViewChanged();
      break;
    case kZoomOut:
      navigation_.ZoomOut();
      ViewChanged();
      break;
    case kNodeNumbers:
      // DrawOptions is built from the two flags in order, node then element, with one of them
      // inverted.
      SetNumbers({!numbers_.node_numbers, numbers_.element_numbers});
      break;
    case kElementNumbers:
      SetNumbers({numbers_.node_numbers, !numbers_.element_numbers});
      break;
    case kAbout:
      MessageBoxW(window_, (std::wstring(kAppName) + L"\n\n" + system_text::WideFromUtf8(about_)).c_str(),
                  L"About Kelvara Preview", MB_OK | MB_ICONINFORMATION);
      break;
    default:
      break;
  }
}

// Before the user data is set, or after the destructor clears it, messages get default handling.
LRESULT CALLBACK Win32PreviewWindow::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<Win32PreviewWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  return self->OnMessage(message, wparam, lparam);
}

LRESULT Win32PreviewWindow::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      Layout();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      // The minimum size is the panel plus 320 by 400 pixels at 96 DPI, scaled to device pixels.
      info->ptMinTrackSize = {Px(kPanelWidth + 320), Px(400)};
      return 0;
    }
    case WM_COMMAND:
      // A zero lparam marks a menu or accelerator; control notifications carry their handle and
      // are ignored.
      if (lparam == 0) OnCommand(LOWORD(wparam));
      return 0;
    case WM_TIMER:
      if (wparam == kFileTimer) CheckFile();
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      if (header->code == LVN_KEYDOWN) {
        const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(lparam);
        // GetKeyState is negative while the key is held, so only Ctrl+C copies the table.
        if (key->wVKey == 'C' && GetKeyState(VK_CONTROL) < 0) CopyTable(header->hwndFrom);
      }
      return 0;
    }
    case WM_MOUSEWHEEL: {
      // The wheel goes to the focus; over the drawing it zooms the drawing.
      POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      if (WindowFromPoint(at) == view_) return SendMessageW(view_, message, wparam, lparam);
      break;
    }
    case WM_CTLCOLORSTATIC:
      // Only the reload message is drawn in red, on the button-face brush.
      if (reinterpret_cast<HWND>(lparam) == reload_message_) {
        HDC dc = reinterpret_cast<HDC>(wparam);
        SetTextColor(dc, RGB(176, 0, 0));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(error_brush_);
      }
      break;
    case WM_DPICHANGED: {
      // Moved to a monitor of another scaling: the size Windows suggests,
      // the panel laid out again, the drawing at its physical size.
      dpi_ = HIWORD(wparam);
      // The new DPI is in HIWORD(wparam) and the suggested rectangle in lparam.
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      FillPanel();
      Layout();
      RECT view{};
      GetClientRect(view_, &view);
      // The navigation is resized in scene pixels even when the view's device size stays the same:
      // 1000 device pixels are 1000 scene pixels at 96 DPI but about 666.7 at 144.
      navigation_.Resize(view.right / Scale(), view.bottom / Scale());
      ViewChanged();
      return 0;
    }
    case WM_CLOSE:
      // DestroyWindow leads to WM_DESTROY, whose quit message ends Run's loop.
      DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      KillTimer(window_, kFileTimer);
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

}  // namespace kelvara::preview
