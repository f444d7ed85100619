// SPDX-License-Identifier: MIT
// The preview's main window on Windows, on the Win32 API: the drawing on
// the left (painted by GDI+ from the shared scene), the panel on the right
// with the summary, the element groups, the materials, geometry warnings
// and the details of the node or element under the pointer or last
// clicked; a menu and a status bar with the file's path.
//
// It behaves as the Linux window does: the wheel zooms around the pointer,
// dragging pans, a double click or F fits, a click selects; Ctrl+C on a
// table copies it as tab-separated text; the file is read again when it
// changes on disk, keeping the zoom and the pan, and a file that no longer
// reads leaves the model shown with a message above the tables. Export
// writes the drawing as SVG or PNG. On a scaled display (125 %, 150 %) the
// panel is laid out larger and the drawing keeps the physical size of its
// lines and texts: the scene is laid out in pixels of 1/96 inch, painted
// scaled to the window's DPI, and the pointer is read back in them.
//
// The class's routines live by concern, as on Qt: the frame in
// preview_window.cc, the drawing area in truss_view.cc, the panel in
// panel.cc.
#ifndef KELVARA_PREVIEW_WIN32_PREVIEW_WINDOW_H_
#define KELVARA_PREVIEW_WIN32_PREVIEW_WINDOW_H_

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "analysis_file/analysis_reader.h"
#include "io/status.h"
#include "drawing/scene.h"
#include "preview/view_navigation.h"
#include "preview/win32/gdi_painter.h"

namespace kelvara::preview {

class Win32PreviewWindow {
 public:
  // Creates the window, hidden.
  Win32PreviewWindow();
  Win32PreviewWindow(const Win32PreviewWindow&) = delete;
  Win32PreviewWindow& operator=(const Win32PreviewWindow&) = delete;
  ~Win32PreviewWindow();

  // Reads the file at `path` (UTF-8) and shows it; on failure the window
  // keeps what it showed.
  Status Open(const std::string& path);
  void SetNumbers(const DrawOptions& numbers);
  // The program's About text, shown under the window's name by Help > About.
  void SetAboutText(std::string_view text) { about_ = std::string(text); }
  // Runs the window until it is closed; returns the exit status.
  int Run(int show);

  // What the file-change timer does: reads the file again when its time or
  // size changed and stayed so since the last look.
  void CheckFile();
  void Reload();
  // Writes the drawing to `path`, as File > Export does after its chooser.
  Status ExportTo(const std::string& path);
  // Copies the table as Ctrl+C on it does.
  void CopyTable(HWND list);

  HWND hwnd() const { return window_; }
  HWND view() const { return view_; }
  HWND summary_list() const { return summary_; }
  HWND groups_list() const { return groups_; }
  HWND materials_list() const { return materials_; }
  std::string DetailsText() const;
  std::string WarningsText() const;
  std::string ReloadMessage() const;  // "" while hidden
  std::string StatusText() const;
  const AnalysisModel* model() const { return model_.get(); }
  const std::string& path() const { return path_; }
  const ViewNavigation& navigation() const { return navigation_; }
  const DrawOptions& numbers() const { return numbers_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK ViewProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT OnViewMessage(UINT message, WPARAM wparam, LPARAM lparam);
  void OnCommand(int id);
  void PaintView();
  Status Load(const std::string& path, bool keep_view);
  void FillPanel();
  void Layout();
  void ViewChanged();
  void ShowDetails(const Pick& pick);
  void SetStatus(const std::string& text);
  void Complain(const Status& s);
  void ChooseFile();
  void ExportAs();
  void UpdateMenu();
  // Device pixels per scene pixel, and a length of 96-DPI pixels in device
  // pixels, at the DPI the window is shown at.
  double Scale() const { return dpi_ / 96.0; }
  int Px(int pixels) const { return MulDiv(pixels, static_cast<int>(dpi_), 96); }

  GdiPlusSession gdiplus_;  // for every repaint while the window lives
  HWND window_ = nullptr;
  HWND view_ = nullptr;
  HWND status_ = nullptr;
  HWND reload_message_ = nullptr;
  HWND warnings_caption_ = nullptr;
  HWND warnings_ = nullptr;
  HWND summary_caption_ = nullptr;
  HWND summary_ = nullptr;
  HWND mass_note_ = nullptr;
  HWND groups_caption_ = nullptr;
  HWND groups_ = nullptr;
  HWND materials_caption_ = nullptr;
  HWND materials_ = nullptr;
  HWND details_caption_ = nullptr;
  HWND details_ = nullptr;
  HMENU menu_ = nullptr;
  HACCEL accelerators_ = nullptr;
  HFONT ui_font_ = nullptr;
  HBRUSH error_brush_ = nullptr;

  std::unique_ptr<AnalysisModel> model_;
  std::string path_;
  std::string about_;
  ViewNavigation navigation_;
  DrawOptions numbers_;
  Pick shown_hover_;
  FILETIME loaded_time_{};
  ULONGLONG loaded_size_ = 0;
  FILETIME seen_time_{};
  ULONGLONG seen_size_ = 0;
  bool change_seen_ = false;
  bool tracking_leave_ = false;
  UINT dpi_ = 96;
  HBITMAP back_buffer_ = nullptr;  // the drawing, before it goes on screen
  SIZE back_size_{};
};

}  // namespace kelvara::preview

#endif  // KELVARA_PREVIEW_WIN32_PREVIEW_WINDOW_H_
