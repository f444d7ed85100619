// SPDX-License-Identifier: MIT
// kelvara-preview.exe: the preview program on Windows (preview/preview.h).
// The same command line as on Linux (preview/arguments.h): with a file it
// shows it, with --export it writes the drawing and ends without a window,
// with no file it offers a file chooser. Arguments come from the system's
// UTF-16 command line.
#include "preview/preview.h"

#include <windows.h>
#include <commdlg.h>

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/launch.h"
#include "platform/win32/system_text.h"
#include "preview/arguments.h"
#include "analysis_file/read_model.h"
#include "preview/win32/export_win32.h"
#include "preview/win32/preview_window.h"

namespace kelvara::preview {
namespace {

void ShowError(const Status& s) {
  MessageBoxW(nullptr, system_text::WideFromUtf8(s.ToString()).c_str(), L"Kelvara Preview", MB_OK | MB_ICONERROR);
}

int Show(const PreviewArguments& args, std::string_view about_text) {
  Win32PreviewWindow window;
  window.SetAboutText(about_text);
  if (args.numbers_given) window.SetNumbers(args.options.numbers);
  if (!args.file.empty()) {
    const Status s = window.Open(args.file);
    if (!s.ok()) {
      std::cerr << PreviewMessage(args.file, s) << '\n';
      ShowError(s);
      return 1;
    }
  } else {
    // Offer the chooser until a file reads or the user gives up.
    while (window.model() == nullptr) {
      wchar_t name[32768] = L"";
      OPENFILENAMEW dialog{};
      dialog.lStructSize = sizeof(dialog);
      dialog.lpstrFilter = L"Analysis geometry files (*.dat)\0*.dat\0Geom files (*.geo)\0*.geo\0All files (*.*)\0*.*\0";
      dialog.lpstrFile = name;
      dialog.nMaxFile = static_cast<DWORD>(std::size(name));
      dialog.lpstrTitle = L"Open Analysis Geometry File";
      dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
      if (!GetOpenFileNameW(&dialog)) return 0;
      const Status s = window.Open(system_text::Utf8FromWide(name));
      if (!s.ok()) ShowError(s);
    }
  }
  return window.Run(SW_SHOWNORMAL);
}

}  // namespace

int RunPreview(int argc, char** argv, std::string_view about_text) {
  std::vector<std::string> arguments = CommandLineArguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& a : arguments) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  PreviewArguments args;
  if (int status = 0;
      ReadCommandLine(static_cast<int>(arguments.size()), pointers.data(), &args, std::cout, std::cerr, &status)) {
    return status;
  }
  if (args.exporting) {
    const auto write = [](const AnalysisModel& model, const std::string& path, const ExportOptions& options,
                          ExportOutcome* outcome) { return ExportDrawing(model, path, options, outcome); };
    return ExportFromCommandLine(args, write, std::cerr);
  }
  return Show(args, about_text);
}

}  // namespace kelvara::preview
