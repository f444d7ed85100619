// SPDX-License-Identifier: MIT
#include "preview/win32/export_win32.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstring>

#include "io/files.h"
#include "exports/model_export.h"
#include "exports/report.h"
#include "drawing/scene.h"
#include "preview/win32/gdi_painter.h"

namespace kelvara::preview {
namespace {

// Gives the message "cannot write <path>: <reason>".
Status WriteFailure(const std::string& path, const std::string& reason) {
  return Status::Error("cannot write " + path + ": " + reason);
}

// GDI+'s PNG encoder.
constexpr CLSID kPngEncoder = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};

}  // namespace

std::string EncodePng(const void* pixels, int width, int height) {
  const GdiPlusSession gdiplus;
  if (!gdiplus.ok()) return {};
  Gdiplus::GpBitmap* bitmap = nullptr;
  // The bitmap is built over the caller's pixels with a positive stride of width * 4, so the first
  // row in memory is the top row. PixelFormat32bppRGB ignores each pixel's fourth byte.
  if (Gdiplus::DllExports::GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppRGB,
                                                     static_cast<BYTE*>(const_cast<void*>(pixels)),
                                                     &bitmap) != Gdiplus::Ok) {
    return {};
  }
  std::string bytes;
  IStream* stream = nullptr;
  // TRUE lets the stream free its HGLOBAL on Release, so the bytes are copied out before
  // stream->Release().
  if (CreateStreamOnHGlobal(nullptr, TRUE, &stream) == S_OK) {
    if (Gdiplus::DllExports::GdipSaveImageToStream(bitmap, stream, &kPngEncoder, nullptr) == Gdiplus::Ok) {
      HGLOBAL memory = nullptr;
      STATSTG stat{};
      // Stat gives the number of bytes written; the HGLOBAL may be larger, so cbSize bounds the
      // copy.
      if (GetHGlobalFromStream(stream, &memory) == S_OK && stream->Stat(&stat, STATFLAG_NONAME) == S_OK) {
        const void* data = GlobalLock(memory);
        if (data != nullptr) {
          bytes.assign(static_cast<const char*>(data), static_cast<std::size_t>(stat.cbSize.QuadPart));
          GlobalUnlock(memory);
        }
      }
    }
    stream->Release();
  }
  // The bitmap is disposed on every path once it is created. Any failed step leaves bytes empty.
  Gdiplus::DllExports::GdipDisposeImage(bitmap);
  return bytes;
}

Status ExportDrawing(const AnalysisModel& model, const std::string& path, const ExportOptions& options,
                     ExportOutcome* outcome) {
  const ExportFormat format = ExportFormatOf(path);
  if (format == ExportFormat::kNone) {
    return Status::Error("cannot export to " + path + ": the name must end in " + kExportExtensions);
  }
  // Model exports receive outcome as passed, null included. The formats below write into a local
  // when it is null, and always start from a cleared value.
  if (IsModelExport(format)) return WriteModelExport(model, path, options, outcome);
  ExportOutcome ignored;
  if (outcome == nullptr) outcome = &ignored;
  *outcome = {};
  // The report is the shared one, the same document on every system.
  if (format == ExportFormat::kPdf) return WriteReportFile(model, path, options, outcome);
  if (format == ExportFormat::kSvg) return WriteSvgFile(model, path, options, outcome);
  std::string bytes;
  {
    // The screen DC serves only as a template for the memory DC and is released at once.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    const TrussScene truss(model, Detail::kEveryItem);
    // Measure() captures this painter, and the painter lives until the end of the block, beyond
    // ExportScene.
    GdiPainter measurer(dc);
    const Scene scene = ExportScene(truss, format, options, measurer.Measure(), outcome);
    // Fractional sizes are truncated: a width of 800.7 gives 800 pixels.
    const int width = static_cast<int>(scene.width);
    const int height = static_cast<int>(scene.height);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    HBITMAP image = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (image == nullptr) {
      DeleteDC(dc);
      return WriteFailure(path, "not enough memory for the image");
    }
    HGDIOBJ old = SelectObject(dc, image);
    // Every byte is set to 0xFF, which paints the image white before the scene is drawn. Rows of
    // 32-bit pixels are never padded, so width * height * 4 covers the whole buffer.
    std::memset(pixels, 0xFF, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    {
      GdiPainter painter(dc);
      painter.Paint(scene);
    }
    // GDI may batch its drawing, so it is flushed before GDI+ reads the pixels.
    GdiFlush();
    bytes = EncodePng(pixels, width, height);
    // The bitmap is deselected before it is deleted, because GDI does not delete a bitmap that is
    // still selected into a DC.
    SelectObject(dc, old);
    DeleteObject(image);
    DeleteDC(dc);
    // An empty result counts as a failure, since a PNG is never empty.
    if (bytes.empty()) return WriteFailure(path, "the PNG encoder failed");
  }
  // A failure names the path and the reason already.
  return WriteFileAtomically(path, bytes);
}

}  // namespace kelvara::preview
