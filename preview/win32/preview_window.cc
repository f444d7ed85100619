// SPDX-License-Identifier: MIT
#include "preview/win32/preview_window.h"

#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/model.h"
#include "platform/win32/system_text.h"
#include "preview/panel.h"
#include "preview/read_model.h"
#include "preview/summary.h"
#include "preview/win32/export_win32.h"
#include "preview/win32/gdi_painter.h"

namespace kelvara::preview {
namespace {

using system_text::Utf8FromWide;
using system_text::WideFromUtf8;

constexpr wchar_t kWindowClass[] = L"KelvaraPreviewWindow";
constexpr wchar_t kViewClass[] = L"KelvaraPreviewView";
constexpr wchar_t kAppName[] = L"Kelvara Preview";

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

constexpr UINT_PTR kFileTimer = 1;
// How often the file is looked at; a change is read once it has held for
// one more look, so that a writer that is not done is not caught half-way.
constexpr UINT kFileTimerMs = 300;

constexpr int kPanelWidth = 440;
constexpr int kGap = 8;
constexpr int kCaptionHeight = 20;
constexpr int kDetailsHeight = 120;

std::wstring Wide(const std::string& utf8) { return WideFromUtf8(utf8); }

void SetText(HWND control, const std::string& utf8) { SetWindowTextW(control, Wide(utf8).c_str()); }

std::string GetText(HWND control) {
  const int length = GetWindowTextLengthW(control);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(control, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  return Utf8FromWide(text);
}

// The table's captions and cells into a report-style list view.
void FillList(HWND list, const PanelTable& table) {
  ListView_DeleteAllItems(list);
  while (ListView_DeleteColumn(list, 0)) {
  }
  const bool row_names = !table.row_names.empty();
  std::vector<std::string> captions;
  if (row_names) captions.emplace_back();
  captions.insert(captions.end(), table.columns.begin(), table.columns.end());
  const std::size_t columns =
      std::max(captions.size(), (row_names ? 1 : 0) + (table.cells.empty() ? 0 : table.cells.front().size()));
  for (std::size_t c = 0; c < columns; ++c) {
    std::wstring caption = c < captions.size() ? Wide(captions[c]) : std::wstring();
    const std::size_t data_column = c - (row_names ? 1 : 0);
    const bool left = (row_names && c == 0) ||
                      (data_column < table.left_aligned.size() && table.left_aligned[data_column]);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
    column.fmt = left || c == 0 ? LVCFMT_LEFT : LVCFMT_RIGHT;  // the first column is always left-aligned
    column.cx = 60;
    column.pszText = caption.data();
    ListView_InsertColumn(list, static_cast<int>(c), &column);
  }
  for (std::size_t r = 0; r < table.cells.size(); ++r) {
    std::vector<std::string> cells;
    if (row_names) cells.push_back(r < table.row_names.size() ? table.row_names[r] : std::string());
    cells.insert(cells.end(), table.cells[r].begin(), table.cells[r].end());
    for (std::size_t c = 0; c < cells.size(); ++c) {
      std::wstring text = Wide(cells[c]);
      if (c == 0) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = static_cast<int>(r);
        item.iImage = static_cast<int>(r);
        item.pszText = text.data();
        ListView_InsertItem(list, &item);
      } else {
        ListView_SetItemText(list, static_cast<int>(r), static_cast<int>(c), text.data());
      }
    }
  }
  // Each column as wide as its widest cell or its caption, whichever is wider.
  for (std::size_t c = 0; c < columns; ++c) {
    ListView_SetColumnWidth(list, static_cast<int>(c), LVSCW_AUTOSIZE);
    const std::wstring caption = c < captions.size() ? Wide(captions[c]) : std::wstring();
    const int header = ListView_GetStringWidth(list, caption.c_str()) + 16;
    if (ListView_GetColumnWidth(list, static_cast<int>(c)) < header) {
      ListView_SetColumnWidth(list, static_cast<int>(c), header);
    }
  }
}

int ListWidth(HWND list) {
  HWND header = ListView_GetHeader(list);
  const int columns = header != nullptr ? Header_GetItemCount(header) : 0;
  int width = 2 * GetSystemMetrics(SM_CXEDGE);
  for (int c = 0; c < columns; ++c) width += ListView_GetColumnWidth(list, c);
  return width;
}

// The height that shows every row of the list (and its header, and a
// scroll bar when its columns are wider than `width`), so the panel shows
// whole tables.
int ListHeight(HWND list, int width) {
  const int rows = ListView_GetItemCount(list);
  int row_height = 0;
  RECT row{};
  if (rows > 0 && ListView_GetItemRect(list, 0, &row, LVIR_BOUNDS)) row_height = row.bottom - row.top;
  int height = 2 * GetSystemMetrics(SM_CYEDGE) + rows * row_height;
  if ((GetWindowLongPtrW(list, GWL_STYLE) & LVS_NOCOLUMNHEADER) == 0) {
    RECT header{};
    HWND h = ListView_GetHeader(list);
    if (h != nullptr && GetWindowRect(h, &header)) height += header.bottom - header.top;
  }
  if (ListWidth(list) > width) height += GetSystemMetrics(SM_CYHSCROLL);
  return height + 2;
}

// A filled square of the group's colour for the groups list's first column.
HIMAGELIST GroupSwatches(std::int32_t groups) {
  HIMAGELIST images = ImageList_Create(12, 12, ILC_COLOR24, groups, 1);
  HDC screen = GetDC(nullptr);
  for (std::int32_t g = 1; g <= groups; ++g) {
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP swatch = CreateCompatibleBitmap(screen, 12, 12);
    HGDIOBJ old = SelectObject(dc, swatch);
    const Colour c = TrussScene::GroupColour(g);
    HBRUSH brush = CreateSolidBrush(RGB(c.r, c.g, c.b));
    const RECT all{0, 0, 12, 12};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    SelectObject(dc, old);
    DeleteDC(dc);
    ImageList_Add(images, swatch, nullptr);
    DeleteObject(swatch);
  }
  ReleaseDC(nullptr, screen);
  return images;
}

bool FileStamp(const std::string& path, FILETIME* time, ULONGLONG* size) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data)) return false;
  *time = data.ftLastWriteTime;
  *size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return true;
}

bool SameTime(const FILETIME& a, const FILETIME& b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

std::string FileName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string NativePath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

void RegisterClasses() {
  static const bool registered = [] {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window{};
    window.cbSize = sizeof(window);
    window.lpfnWndProc = DefWindowProcW;  // replaced per window
    window.hInstance = instance;
    window.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    window.lpszClassName = kWindowClass;
    RegisterClassExW(&window);
    WNDCLASSEXW view{};
    view.cbSize = sizeof(view);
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

PreviewWindow::PreviewWindow() {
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
  AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
  AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(view), L"&View");
  AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"&Help");

  ACCEL keys[] = {
      {FVIRTKEY | FCONTROL, 'O', kOpen},           {FVIRTKEY, VK_F5, kReload},
      {FVIRTKEY | FCONTROL, 'E', kExport},         {FVIRTKEY | FCONTROL, 'Q', kQuit},
      {FVIRTKEY, 'F', kFit},                       {FVIRTKEY | FCONTROL, '0', kFit},
      {FVIRTKEY | FCONTROL, VK_OEM_PLUS, kZoomIn}, {FVIRTKEY | FCONTROL, VK_ADD, kZoomIn},
      {FVIRTKEY | FCONTROL, VK_OEM_MINUS, kZoomOut}, {FVIRTKEY | FCONTROL, VK_SUBTRACT, kZoomOut},
      {FVIRTKEY, 'N', kNodeNumbers},               {FVIRTKEY, 'E', kElementNumbers},
  };
  accelerators_ = CreateAcceleratorTableW(keys, static_cast<int>(std::size(keys)));

  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  ui_font_ = CreateFontIndirectW(&metrics.lfMessageFont);
  error_brush_ = GetSysColorBrush(COLOR_BTNFACE);

  window_ = CreateWindowExW(0, kWindowClass, kAppName, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                            CW_USEDEFAULT, 1280, 760, nullptr, menu_, instance, nullptr);
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PreviewWindow::WindowProc));

  view_ = CreateWindowExW(0, kViewClass, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 10, 10, window_,
                          nullptr, instance, nullptr);
  SetWindowLongPtrW(view_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(view_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PreviewWindow::ViewProc));

  status_ = CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0,
                            window_, nullptr, instance, nullptr);
  auto label = [&](const wchar_t* text) {
    return CreateWindowExW(0, L"STATIC", text, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 10, 10, window_,
                           nullptr, instance, nullptr);
  };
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
  for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(ui_font_), FALSE);
  }
  SetTimer(window_, kFileTimer, kFileTimerMs, nullptr);
  FillPanel();
  Layout();
}

PreviewWindow::~PreviewWindow() {
  if (IsWindow(window_)) {
    KillTimer(window_, kFileTimer);
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    SetWindowLongPtrW(view_, GWLP_USERDATA, 0);
    DestroyWindow(window_);  // takes the menu with it
  }
  navigation_.SetModel(nullptr);  // the groups list destroyed its swatches with itself
  DestroyAcceleratorTable(accelerators_);
  DeleteObject(ui_font_);
}

int PreviewWindow::Run(int show) {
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

Status PreviewWindow::Open(const std::string& path) { return Load(path, false); }

Status PreviewWindow::Load(const std::string& path, bool keep_view) {
  FILETIME time{};
  ULONGLONG size = 0;
  FileStamp(path, &time, &size);
  auto fresh = std::make_unique<AnalysisModel>();
  const Status s = ReadModel(path, fresh.get());
  if (!s.ok()) return s;
  navigation_.SetModel(fresh.get(), keep_view);  // before the old model goes
  model_ = std::move(fresh);
  path_ = path;
  loaded_time_ = time;
  loaded_size_ = size;
  change_seen_ = false;
  SetText(reload_message_, "");
  FillPanel();
  Layout();
  ViewChanged();
  return s;
}

void PreviewWindow::SetNumbers(const DrawOptions& numbers) {
  numbers_ = numbers;
  UpdateMenu();
  InvalidateRect(view_, nullptr, FALSE);
}

void PreviewWindow::UpdateMenu() {
  CheckMenuItem(menu_, kNodeNumbers, MF_BYCOMMAND | (numbers_.node_numbers ? MF_CHECKED : MF_UNCHECKED));
  CheckMenuItem(menu_, kElementNumbers, MF_BYCOMMAND | (numbers_.element_numbers ? MF_CHECKED : MF_UNCHECKED));
  const UINT open = MF_BYCOMMAND | (model_ ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(menu_, kReload, open);
  EnableMenuItem(menu_, kExport, open);
}

void PreviewWindow::FillPanel() {
  const bool open = model_ != nullptr;
  SetWindowTextW(window_, open ? (Wide(FileName(path_)) + L" \u2013 " + kAppName).c_str() : kAppName);
  SetStatus(open ? NativePath(path_) : std::string());
  UpdateMenu();
  if (HIMAGELIST old = ListView_SetImageList(groups_, nullptr, LVSIL_SMALL); old != nullptr) ImageList_Destroy(old);
  if (!open) {
    for (HWND list : {summary_, groups_, materials_}) FillList(list, {});
    SetText(mass_note_, "");
    SetText(warnings_, "");
    ShowDetails({});
    return;
  }
  const AnalysisModel& m = *model_;
  ListView_SetImageList(groups_, GroupSwatches(static_cast<std::int32_t>(m.groups.size())), LVSIL_SMALL);
  FillList(summary_, SummaryTable(m));
  FillList(groups_, GroupsTable(m));
  FillList(materials_, MaterialsTable(m));
  // Room for element ranges of six digits, whatever this file needs.
  const int range = ListView_GetStringWidth(groups_, L"888888\u2013888888") + 16;
  if (ListView_GetColumnWidth(groups_, 1) < range) ListView_SetColumnWidth(groups_, 1, range);
  SetText(mass_note_, MassNote(m));
  std::string warnings;
  for (const std::string& w : GeometryWarnings(m)) {
    if (!warnings.empty()) warnings += '\n';
    warnings += DisplayText(w);
  }
  SetText(warnings_, warnings);
  ShowDetails({});
}

void PreviewWindow::Layout() {
  RECT client{};
  GetClientRect(window_, &client);
  SendMessageW(status_, WM_SIZE, 0, 0);
  RECT status{};
  GetWindowRect(status_, &status);
  const int width = client.right;
  const int height = client.bottom - (status.bottom - status.top);
  const int panel = std::min(std::max({kPanelWidth, ListWidth(groups_) + 2 * kGap, ListWidth(materials_) + 2 * kGap}),
                             std::max(kPanelWidth, width / 2));
  const int x = width - panel + kGap;
  const int w = panel - 2 * kGap;
  MoveWindow(view_, 0, 0, std::max(0, width - panel), std::max(0, height), TRUE);

  HDC dc = GetDC(window_);
  HGDIOBJ old = SelectObject(dc, ui_font_);
  // The height a label needs for its text, wrapped at the panel's width.
  auto text_height = [&](HWND label) {
    const std::wstring text = Wide(GetText(label));
    if (text.empty()) return 0;
    RECT box{0, 0, w, 0};
    DrawTextW(dc, text.c_str(), -1, &box, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    return static_cast<int>(box.bottom) + 4;
  };
  int y = kGap;
  auto place = [&](HWND control, int h) {
    ShowWindow(control, h > 0 ? SW_SHOW : SW_HIDE);
    MoveWindow(control, x, y, w, std::max(h, 0), TRUE);
    if (h > 0) y += h;
  };
  place(reload_message_, text_height(reload_message_));
  const int warnings = text_height(warnings_);
  place(warnings_caption_, warnings > 0 ? kCaptionHeight : 0);
  place(warnings_, warnings);
  place(summary_caption_, kCaptionHeight);
  place(summary_, ListHeight(summary_, w));
  place(mass_note_, text_height(mass_note_));
  y += kGap;
  place(groups_caption_, kCaptionHeight);
  place(groups_, ListHeight(groups_, w));
  y += kGap;
  place(materials_caption_, kCaptionHeight);
  place(materials_, ListHeight(materials_, w));
  y = std::max(y + kGap, height - kDetailsHeight - kCaptionHeight - kGap);
  place(details_caption_, kCaptionHeight);
  place(details_, kDetailsHeight);
  SelectObject(dc, old);
  ReleaseDC(window_, dc);
}

void PreviewWindow::ShowDetails(const Pick& pick) {
  const std::string text = model_ ? Describe(*model_, pick) : std::string();
  SetText(details_, text.empty() ? std::string(kNothingPicked) : DisplayText(text));
}

void PreviewWindow::SetStatus(const std::string& text) {
  SendMessageW(status_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(Wide(text).c_str()));
}

std::string PreviewWindow::DetailsText() const { return GetText(details_); }
std::string PreviewWindow::WarningsText() const { return GetText(warnings_); }
std::string PreviewWindow::ReloadMessage() const { return GetText(reload_message_); }

std::string PreviewWindow::StatusText() const {
  const auto length = LOWORD(SendMessageW(status_, SB_GETTEXTLENGTHW, 0, 0));
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  SendMessageW(status_, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text.data()));
  text.resize(length);
  return Utf8FromWide(text);
}

// After the view moved or the pointer did: repaint, and tell what is under
// the pointer (or, with nothing there, what was clicked).
void PreviewWindow::ViewChanged() {
  InvalidateRect(view_, nullptr, FALSE);
  const Pick hover = navigation_.hovered();
  if (hover == shown_hover_) return;
  shown_hover_ = hover;
  if (!model_) return;
  if (hover.kind == Pick::Kind::kNone) {
    SetStatus(NativePath(path_));
    ShowDetails(navigation_.selected());
    return;
  }
  ShowDetails(hover);
  std::string line = DisplayText(Describe(*model_, hover));
  for (std::size_t at = line.find('\n'); at != std::string::npos; at = line.find('\n', at)) {
    line.replace(at, 1, " \u00b7 ");
  }
  SetStatus(line);
}

void PreviewWindow::Complain(const Status& s) {
  MessageBoxW(window_, Wide(DisplayText(s.ToString())).c_str(), kAppName, MB_OK | MB_ICONERROR);
}

void PreviewWindow::CheckFile() {
  if (path_.empty()) return;
  FILETIME time{};
  ULONGLONG size = 0;
  if (!FileStamp(path_, &time, &size)) return;  // the writer may be between removing and renaming
  if (SameTime(time, loaded_time_) && size == loaded_size_) {
    change_seen_ = false;
    return;
  }
  if (change_seen_ && SameTime(time, seen_time_) && size == seen_size_) {
    Reload();
    return;
  }
  change_seen_ = true;
  seen_time_ = time;
  seen_size_ = size;
}

void PreviewWindow::Reload() {
  if (path_.empty()) return;
  const Status s = Load(path_, true);
  if (s.ok()) {
    SetStatus("Read " + FileName(path_) + " again");
    return;
  }
  // The model as it was stays in view; the next change is looked for.
  FileStamp(path_, &loaded_time_, &loaded_size_);
  change_seen_ = false;
  SetText(reload_message_, "The file changed and no longer reads; this is the model as it was.\n" +
                               DisplayText(s.ToString()));
  SetStatus(DisplayText(s.ToString()));
  Layout();
}

void PreviewWindow::ChooseFile() {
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

Status PreviewWindow::ExportTo(const std::string& path) {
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

void PreviewWindow::ExportAs() {
  if (!model_) return;
  std::string base = path_;
  const std::size_t dot = base.find_last_of('.');
  if (dot != std::string::npos && dot > base.find_last_of("/\\") + 1) base.resize(dot);
  std::wstring start = Wide(NativePath(base) + ".svg");
  std::vector<wchar_t> name(32768, L'\0');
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
  if (ExportFormatOf(target) == ExportFormat::kNone) {
    static const char* const kExtensions[] = {".svg", ".png", ".pdf", ".dxf", ".inp"};
    target += kExtensions[dialog.nFilterIndex >= 1 && dialog.nFilterIndex <= 5 ? dialog.nFilterIndex - 1 : 0];
  }
  const Status s = ExportTo(target);
  if (!s.ok()) Complain(s);
}

void PreviewWindow::CopyTable(HWND list) {
  if (!model_) return;
  const PanelTable table = list == summary_  ? SummaryTable(*model_)
                           : list == groups_ ? GroupsTable(*model_)
                                             : MaterialsTable(*model_);
  std::wstring text;
  for (const wchar_t c : Wide(TableAsTsv(table))) {
    if (c == L'\n') text += L'\r';  // Windows' clipboard text ends its lines in CR LF
    text += c;
  }
  if (!OpenClipboard(window_)) return;
  EmptyClipboard();
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes); memory != nullptr) {
    std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(GlobalLock(memory)));
    GlobalUnlock(memory);
    if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
  }
  CloseClipboard();
}

void PreviewWindow::OnCommand(int id) {
  switch (id) {
    case kOpen: ChooseFile(); break;
    case kReload: Reload(); break;
    case kExport: ExportAs(); break;
    case kQuit: PostMessageW(window_, WM_CLOSE, 0, 0); break;
    case kFit: navigation_.Fit(); ViewChanged(); break;
    case kZoomIn: navigation_.ZoomIn(); ViewChanged(); break;
    case kZoomOut: navigation_.ZoomOut(); ViewChanged(); break;
    case kNodeNumbers: SetNumbers({!numbers_.node_numbers, numbers_.element_numbers}); break;
    case kElementNumbers: SetNumbers({numbers_.node_numbers, !numbers_.element_numbers}); break;
    case kAbout:
      MessageBoxW(window_, (std::wstring(kAppName) + L"\n\n" + Wide(DisplayText(about_))).c_str(),
                  L"About Kelvara Preview", MB_OK | MB_ICONINFORMATION);
      break;
    default: break;
  }
}

void PreviewWindow::PaintView() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(view_, &ps);
  RECT client{};
  GetClientRect(view_, &client);
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1));
  HGDIOBJ old = SelectObject(memory, bitmap);
  FillRect(memory, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  if (model_) {
    GdiPainter painter(memory);
    painter.Paint(navigation_.Build(numbers_, painter.Measure()));
  } else {
    HGDIOBJ font = SelectObject(memory, ui_font_);
    SetTextColor(memory, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(memory, TRANSPARENT);
    DrawTextW(memory, L"No file open. Choose File > Open to show an Analysis geometry file.", -1, &client,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(memory, font);
  }
  BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  EndPaint(view_, &ps);
}

LRESULT CALLBACK PreviewWindow::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<PreviewWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  return self->OnMessage(message, wparam, lparam);
}

LRESULT CALLBACK PreviewWindow::ViewProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<PreviewWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  return self->OnViewMessage(message, wparam, lparam);
}

LRESULT PreviewWindow::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      Layout();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      info->ptMinTrackSize = {kPanelWidth + 320, 400};
      return 0;
    }
    case WM_COMMAND:
      if (lparam == 0) OnCommand(LOWORD(wparam));
      return 0;
    case WM_TIMER:
      if (wparam == kFileTimer) CheckFile();
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      if (header->code == LVN_KEYDOWN) {
        const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(lparam);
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
      if (reinterpret_cast<HWND>(lparam) == reload_message_) {
        HDC dc = reinterpret_cast<HDC>(wparam);
        SetTextColor(dc, RGB(176, 0, 0));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(error_brush_);
      }
      break;
    case WM_CLOSE:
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

LRESULT PreviewWindow::OnViewMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  const ScenePoint at{static_cast<double>(GET_X_LPARAM(lparam)), static_cast<double>(GET_Y_LPARAM(lparam))};
  switch (message) {
    case WM_PAINT:
      PaintView();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SIZE:
      navigation_.Resize(LOWORD(lparam), HIWORD(lparam));
      ViewChanged();
      return 0;
    case WM_MOUSEWHEEL: {
      POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      ScreenToClient(view_, &p);
      navigation_.Wheel({static_cast<double>(p.x), static_cast<double>(p.y)}, GET_WHEEL_DELTA_WPARAM(wparam));
      ViewChanged();
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
      SetFocus(view_);
      SetCapture(view_);
      navigation_.Press(at);
      SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
      return 0;
    case WM_MOUSEMOVE:
      if (!tracking_leave_) {
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, view_, 0};
        tracking_leave_ = TrackMouseEvent(&track) != 0;
      }
      navigation_.Move(at);
      ViewChanged();
      return 0;
    case WM_LBUTTONUP:
    case WM_MBUTTONUP: {
      if (!navigation_.dragging()) return 0;
      const Pick before = navigation_.selected();
      navigation_.Release(at, message == WM_LBUTTONUP);
      ReleaseCapture();
      if (navigation_.selected() != before || message == WM_LBUTTONUP) {
        if (navigation_.hovered().kind == Pick::Kind::kNone) ShowDetails(navigation_.selected());
      }
      ViewChanged();
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      navigation_.Fit();
      ViewChanged();
      return 0;
    case WM_MOUSELEAVE:
      tracking_leave_ = false;
      if (!navigation_.dragging()) {
        navigation_.Leave();
        ViewChanged();
      }
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lparam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, navigation_.dragging() ? IDC_SIZEALL : IDC_HAND));
        return TRUE;
      }
      break;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    default:
      break;
  }
  return DefWindowProcW(view_, message, wparam, lparam);
}

}  // namespace kelvara::preview
