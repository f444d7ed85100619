// SPDX-License-Identifier: MIT
// The preview window's side panel on Win32: the shared panel tables in
// list views, the notes and warnings, the details, and Ctrl+C on a table.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "figures/tables.h"
#include "figures/summary.h"
#include "preview/view_navigation.h"
#include "preview/win32/preview_window.h"
#include "preview/win32/window_parts.h"

namespace kelvara::preview {

using namespace win32_window;

namespace {

// Panel measures in unscaled pixels, each passed through Px before use; kGap is the margin at the
// panel's edges and between its table sections.
constexpr int kGap = 8;
constexpr int kCaptionHeight = 20;
constexpr int kDetailsHeight = 120;

// The table's captions and cells into a report-style list view.
void FillList(HWND list, const PanelTable& table) {
  // Rows go first, then columns: ListView_DeleteColumn returns false once no column is left, so
  // the empty loop below strips them all.
  ListView_DeleteAllItems(list);
  while (ListView_DeleteColumn(list, 0)) {
  }
  // Row names get their own first column, whose caption is empty.
  const bool row_names = !table.row_names.empty();
  std::vector<std::string> captions;
  if (row_names) captions.emplace_back();
  captions.insert(captions.end(), table.columns.begin(), table.columns.end());
  // The column count is the wider of the captions and the first row; e.g. row names, two captions
  // and a first row of four cells give max(3, 1 + 4) = 5 columns, the last two captionless.
  const std::size_t columns =
      std::max(captions.size(), (row_names ? 1 : 0) + (table.cells.empty() ? 0 : table.cells.front().size()));
  for (std::size_t c = 0; c < columns; ++c) {
    std::wstring caption = c < captions.size() ? Wide(captions[c]) : std::wstring();
    // With row names, column c reads left_aligned[c - 1]; for c = 0 the row-name test
    // short-circuits before this value is used.
    const std::size_t data_column = c - (row_names ? 1 : 0);
    const bool left =
        (row_names && c == 0) || (data_column < table.left_aligned.size() && table.left_aligned[data_column]);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
    column.fmt = left || c == 0 ? LVCFMT_LEFT : LVCFMT_RIGHT;  // the first column is always left-aligned
    // A placeholder width; the autosize pass below replaces it.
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
      // The first cell creates the row item and the other cells become its subitems, so a row's
      // cells must be set in this order.
      if (c == 0) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = static_cast<int>(r);
        // Row r shows image r of the list's small image list, which for the groups list is the
        // swatch of group r + 1.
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
    // LVSCW_AUTOSIZE fits the cells only, so the caption is measured too and 16 pixels of header
    // padding are added.
    ListView_SetColumnWidth(list, static_cast<int>(c), LVSCW_AUTOSIZE);
    const std::wstring caption = c < captions.size() ? Wide(captions[c]) : std::wstring();
    const int header = ListView_GetStringWidth(list, caption.c_str()) + 16;
    if (ListView_GetColumnWidth(list, static_cast<int>(c)) < header) {
      ListView_SetColumnWidth(list, static_cast<int>(c), header);
    }
  }
}

// The columns' widths plus the list's two borders; a list without a header counts no columns.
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
  // The first row's height is taken for every row; an empty list adds no row height.
  if (rows > 0 && ListView_GetItemRect(list, 0, &row, LVIR_BOUNDS)) row_height = row.bottom - row.top;
  int height = 2 * GetSystemMetrics(SM_CYEDGE) + rows * row_height;
  if ((GetWindowLongPtrW(list, GWL_STYLE) & LVS_NOCOLUMNHEADER) == 0) {
    RECT header{};
    HWND h = ListView_GetHeader(list);
    if (h != nullptr && GetWindowRect(h, &header)) height += header.bottom - header.top;
  }
  // Columns wider than `width` bring a horizontal scroll bar, which takes height from the rows.
  if (ListWidth(list) > width) height += GetSystemMetrics(SM_CYHSCROLL);
  return height + 2;
}

// A filled square of the group's colour for the groups list's first column.
HIMAGELIST GroupSwatches(std::int32_t groups, int size) {
  // Groups are numbered from 1, so group g lands at image index g - 1.
  HIMAGELIST images = ImageList_Create(size, size, ILC_COLOR24, groups, 1);
  HDC screen = GetDC(nullptr);
  for (std::int32_t g = 1; g <= groups; ++g) {
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP swatch = CreateCompatibleBitmap(screen, size, size);
    HGDIOBJ old = SelectObject(dc, swatch);
    const Colour c = TrussScene::GroupColour(g);
    HBRUSH brush = CreateSolidBrush(RGB(c.r, c.g, c.b));
    const RECT all{0, 0, size, size};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    // The swatch is deselected and its DC deleted before ImageList_Add takes it; the image list
    // keeps its own copy, so the bitmap is freed right after.
    SelectObject(dc, old);
    DeleteDC(dc);
    ImageList_Add(images, swatch, nullptr);
    DeleteObject(swatch);
  }
  ReleaseDC(nullptr, screen);
  return images;
}

}  // namespace

void Win32PreviewWindow::FillPanel() {
  const bool open = model_ != nullptr;
  // With a model open the title reads "file – app name", otherwise just the app name.
  SetWindowTextW(window_, open ? (Wide(FileName(path_)) + L" \u2013 " + kAppName).c_str() : kAppName);
  SetStatus(open ? NativePath(path_) : std::string());
  UpdateMenu();
  // The previous swatches are detached and destroyed before refilling, so each fill frees the last
  // set; with no model the groups list keeps no image list.
  if (HIMAGELIST old = ListView_SetImageList(groups_, nullptr, LVSIL_SMALL); old != nullptr) ImageList_Destroy(old);
  if (!open) {
    // Empty tables clear both the columns and the rows.
    for (HWND list : {summary_, groups_, materials_}) FillList(list, {});
    SetText(mass_note_, "");
    SetText(warnings_, "");
    ShowDetails({});
    return;
  }
  const AnalysisModel& m = *model_;
  ListView_SetImageList(groups_, GroupSwatches(static_cast<std::int32_t>(m.groups.size()), Px(12)), LVSIL_SMALL);
  FillList(summary_, SummaryTable(m));
  FillList(groups_, GroupsTable(m));
  FillList(materials_, MaterialsTable(m));
  // Room for element ranges of six digits, whatever this file needs.
  const int range = ListView_GetStringWidth(groups_, L"888888\u2013888888") + 16;
  if (ListView_GetColumnWidth(groups_, 1) < range) ListView_SetColumnWidth(groups_, 1, range);
  SetText(mass_note_, MassNote(m));
  std::string warnings;
  for (const std::string& w : m.warnings) {
    if (!warnings.empty()) warnings += '\n';
    warnings += w;
  }
  SetText(warnings_, warnings);
  ShowDetails({});
}

void Win32PreviewWindow::Layout() {
  RECT client{};
  GetClientRect(window_, &client);
  // WM_SIZE makes the status bar fit itself to the client first, so the height read next is
  // current.
  SendMessageW(status_, WM_SIZE, 0, 0);
  RECT status{};
  GetWindowRect(status_, &status);
  const int width = client.right;
  const int height = client.bottom - (status.bottom - status.top);
  const int gap = Px(kGap);
  const int caption = Px(kCaptionHeight);
  const int panel_width = Px(kPanelWidth);
  // The panel is at least kPanelWidth and widens to fit the groups or materials table, but at most
  // to half the window; e.g. width 1000, panel width 300 and a 520-pixel groups list give min(536,
  // max(300, 500)) = 500.
  const int panel = std::min(std::max({panel_width, ListWidth(groups_) + 2 * gap, ListWidth(materials_) + 2 * gap}),
                             std::max(panel_width, width / 2));
  const int x = width - panel + gap;
  const int w = panel - 2 * gap;
  MoveWindow(view_, 0, 0, std::max(0, width - panel), std::max(0, height), TRUE);

  // The UI font is selected so DrawTextW measures the labels as they will be drawn; the old font
  // is restored before the DC is released.
  HDC dc = GetDC(window_);
  HGDIOBJ old = SelectObject(dc, ui_font_);
  // The height a label needs for its text, wrapped at the panel's width.
  auto text_height = [&](HWND label) {
    const std::wstring text = Wide(GetText(label));
    if (text.empty()) return 0;
    RECT box{0, 0, w, 0};
    // DT_CALCRECT only measures, setting the box's bottom to the text's height when wrapped at w.
    DrawTextW(dc, text.c_str(), -1, &box, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    return static_cast<int>(box.bottom) + 4;
  };
  int y = gap;
  // A control of height 0 or less is hidden and does not advance y, so empty labels leave no gap.
  auto place = [&](HWND control, int h) {
    ShowWindow(control, h > 0 ? SW_SHOW : SW_HIDE);
    MoveWindow(control, x, y, w, std::max(h, 0), TRUE);
    if (h > 0) y += h;
  };
  place(reload_message_, text_height(reload_message_));
  const int warnings = text_height(warnings_);
  // The warnings caption shows only when there are warnings.
  place(warnings_caption_, warnings > 0 ? caption : 0);
  place(warnings_, warnings);
  place(summary_caption_, caption);
  place(summary_, ListHeight(summary_, w));
  place(mass_note_, text_height(mass_note_));
  y += gap;
  place(groups_caption_, caption);
  place(groups_, ListHeight(groups_, w));
  y += gap;
  place(materials_caption_, caption);
  place(materials_, ListHeight(materials_, w));
  // Details sit at the panel's bottom, unless the tables above reach past that point; then they
  // follow a gap after the tables.
  y = std::max(y + gap, height - Px(kDetailsHeight) - caption - gap);
  place(details_caption_, caption);
  place(details_, Px(kDetailsHeight));
  SelectObject(dc, old);
  ReleaseDC(window_, dc);
}

void Win32PreviewWindow::ShowDetails(const Pick& pick) {
  const std::string text = model_ ? Describe(*model_, pick) : std::string();
  // With no model, or a pick that describes to nothing, the placeholder text shows.
  SetText(details_, text.empty() ? std::string(kNothingPicked) : text);
}

std::string Win32PreviewWindow::DetailsText() const { return GetText(details_); }
std::string Win32PreviewWindow::WarningsText() const { return GetText(warnings_); }
std::string Win32PreviewWindow::ReloadMessage() const { return GetText(reload_message_); }

void Win32PreviewWindow::CopyTable(HWND list) {
  if (!model_) return;
  // The table is rebuilt from the model rather than read back from the list; any list other than
  // summary or groups copies the materials table.
  const PanelTable table = list == summary_  ? SummaryTable(*model_)
                           : list == groups_ ? GroupsTable(*model_)
                                             : MaterialsTable(*model_);
  std::wstring text;
  for (const wchar_t c : Wide(TableAsTsv(table))) {
    if (c == L'\n') text += L'\r';  // Windows' clipboard text ends its lines in CR LF
    text += c;
  }
  // If another window holds the clipboard, nothing is copied.
  if (!OpenClipboard(window_)) return;
  EmptyClipboard();
  // The size includes the terminating null, which copy_n copies too.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes); memory != nullptr) {
    std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(GlobalLock(memory)));
    GlobalUnlock(memory);
    // On success the clipboard owns the memory; it is freed here only when SetClipboardData fails.
    if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
  }
  CloseClipboard();
}

}  // namespace kelvara::preview
