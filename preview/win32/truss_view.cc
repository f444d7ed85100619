// SPDX-License-Identifier: MIT
// The preview window's drawing area on Win32: the shared scene painted by
// GDI+ at the window's DPI, and the pointer's events handed to
// ViewNavigation in the scene's pixels (1/96 inch).
#include <windows.h>

#include <windowsx.h>

#include <algorithm>
#include <string>

#include "figures/summary.h"
#include "preview/win32/gdi_painter.h"
#include "preview/win32/preview_window.h"
#include "preview/win32/window_parts.h"

namespace kelvara::preview {

using namespace win32_window;

// After the view moved or the pointer did: repaint, and tell what is under
// the pointer (or, with nothing there, what was clicked).
void Win32PreviewWindow::ViewChanged() {
  // Always repaints, but redoes the status and details only when the hovered pick differs from the
  // one last shown, so plain pointer moves over empty space cost a repaint only.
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
  std::string line = Describe(*model_, hover);
  // The status bar shows one line, so each newline becomes " · ": "Node 3\nx 1" becomes "Node 3 ·
  // x 1". The search restarts at the replacement, which holds no newline.
  for (std::size_t at = line.find('\n'); at != std::string::npos; at = line.find('\n', at)) {
    line.replace(at, 1, " \u00b7 ");
  }
  SetStatus(line);
}

void Win32PreviewWindow::PaintView() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(view_, &ps);
  RECT client{};
  GetClientRect(view_, &client);
  // At least 1 by 1, so the bitmap is never zero-sized when the view is collapsed.
  const LONG width = std::max<LONG>(client.right, 1);
  const LONG height = std::max<LONG>(client.bottom, 1);
  // One 32-bit back buffer, made again only when the view's size changes.
  if (back_buffer_ == nullptr || back_size_.cx != width || back_size_.cy != height) {
    if (back_buffer_ != nullptr) DeleteObject(back_buffer_);
    BITMAPINFO info{};
    // A negative height makes the rows run top to bottom, the same as the client coordinates.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* pixels = nullptr;
    back_buffer_ = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    back_size_ = {width, height};
  }
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, back_buffer_);
  // Everything is drawn into the back buffer and copied by one BitBlt, which, with WM_ERASEBKGND
  // returning 1, keeps the view from flickering.
  if (model_) {
    // The scene paints its own white ground first.
    GdiPainter painter(memory, Scale());
    // The navigation builds the scene for the current numbers, using the painter's text measure at
    // this DPI.
    painter.Paint(navigation_.Build(numbers_, painter.Measure()));
  } else {
    FillRect(memory, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HGDIOBJ font = SelectObject(memory, ui_font_);
    SetTextColor(memory, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(memory, TRANSPARENT);
    DrawTextW(memory, L"No file open. Choose File > Open to show an Analysis geometry file.", -1, &client,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(memory, font);
  }
  BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  EndPaint(view_, &ps);
}

LRESULT CALLBACK Win32PreviewWindow::ViewProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Default handling applies while no object is attached.
  auto* self = reinterpret_cast<Win32PreviewWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  return self->OnViewMessage(message, wparam, lparam);
}

LRESULT Win32PreviewWindow::OnViewMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  // The pointer in the scene's pixels (1/96 inch), as the drawing is laid out.
  const ScenePoint at{GET_X_LPARAM(lparam) / Scale(), GET_Y_LPARAM(lparam) / Scale()};
  switch (message) {
    case WM_PAINT:
      PaintView();
      return 0;
    case WM_ERASEBKGND:
      // Claiming the erase is done avoids a white flash; PaintView covers the whole view.
      return 1;
    case WM_SIZE:
      // The new client size arrives in device pixels and is passed on in scene pixels.
      navigation_.Resize(LOWORD(lparam) / Scale(), HIWORD(lparam) / Scale());
      ViewChanged();
      return 0;
    case WM_MOUSEWHEEL: {
      POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      ScreenToClient(view_, &p);
      navigation_.Wheel({p.x / Scale(), p.y / Scale()}, GET_WHEEL_DELTA_WPARAM(wparam));
      ViewChanged();
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
      SetFocus(view_);
      // Capture keeps the drag receiving moves and the release when the pointer leaves the view.
      SetCapture(view_);
      navigation_.Press(at);
      SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
      return 0;
    case WM_MOUSEMOVE:
      // Leave tracking ends after each WM_MOUSELEAVE, so it is requested again on the next move.
      if (!tracking_leave_) {
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, view_, 0};
        tracking_leave_ = TrackMouseEvent(&track) != 0;
      }
      navigation_.Move(at);
      ViewChanged();
      return 0;
    case WM_LBUTTONUP:
    case WM_MBUTTONUP: {
      // A release with no drag in progress, such as one whose press began elsewhere, is ignored.
      if (!navigation_.dragging()) return 0;
      const Pick before = navigation_.selected();
      navigation_.Release(at, message == WM_LBUTTONUP);
      ReleaseCapture();
      if (navigation_.selected() != before || message == WM_LBUTTONUP) {
        // The hovered pick takes precedence in the details, so the selection is shown only when
        // nothing is under the pointer.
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
      // During a drag, capture keeps the moves coming, so a leave is ignored.
      if (!navigation_.dragging()) {
        navigation_.Leave();
        ViewChanged();
      }
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lparam) == HTCLIENT) {
        // Only over the client area: a hand normally and the size-all cursor while dragging;
        // elsewhere the default cursor applies.
        SetCursor(LoadCursorW(nullptr, navigation_.dragging() ? IDC_SIZEALL : IDC_HAND));
        return TRUE;
      }
      break;
    case WM_GETDLGCODE:
      // Asks for arrow keys to be delivered to the view rather than used for dialog navigation.
      return DLGC_WANTARROWS;
    default:
      break;
  }
  return DefWindowProcW(view_, message, wparam, lparam);
}

}  // namespace kelvara::preview
