// SPDX-License-Identifier: MIT
// The window runtime on Win32: folders, paths, images, message boxes, the
// common file dialog and the program runner.
#include <windows.h>

#include <commdlg.h>

#include <filesystem>
#include <system_error>

#include "platform/win32/command_line.h"
#include "platform/win32/system_text.h"
#include "toolkit/win32/win32_internal.h"

namespace kelvara::toolkit {
namespace fs = std::filesystem;
using namespace win32;

namespace {

// The visible, enabled top-level windows of this thread.
BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM list) {
  if (IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
  return TRUE;
}

// The window a message box or the file chooser belongs to: the dialog the
// user works in.
HWND ActiveOwner() {
  HWND owner = GetActiveWindow();
  return owner != nullptr && IsWindowVisible(owner) ? owner : nullptr;
}

}  // namespace

struct Runtime::Gui {};

Runtime::Runtime(int& argc, char** argv) : argc_(argc), argv_(argv), gui_(std::make_unique<Gui>()) {}

Runtime::~Runtime() = default;

bool Runtime::StartGui(std::string* error) {
  (void)error;  // a Windows session always has a desktop to show windows on
  return true;
}

Runtime::DefaultProgram Runtime::DefaultEditor() { return {"notepad.exe", "the system's text editor"}; }

Image Runtime::LoadImageFile(const std::string& path, ImageKind kind) const {
  auto data = std::make_shared<Image::Data>();
  data->kind = kind;
  data->path = FromBytes(path);
  if (kind == ImageKind::kBitmap) {
    data->bitmap = static_cast<HBITMAP>(LoadImageW(nullptr, data->path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (data->bitmap == nullptr) return {};
  } else {
    // Read once to know the file holds an icon; buttons load their size.
    HICON icon =
        static_cast<HICON>(LoadImageW(nullptr, data->path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
    if (icon == nullptr) return {};
    DestroyIcon(icon);
  }
  return Image(std::move(data));
}

void Runtime::UseProgramIcon() const {
  // The program icon is the executable's icon resource 1: Windows shows it
  // for the program, and each dialog takes it for its caption bar.
}

void Runtime::ShowMessage(const MessageRequest& request) {
  if (message_handler_) {
    message_handler_(request);
    return;
  }
  UINT style = MB_OK | MB_SETFOREGROUND;
  if (request.icon == MessageIcon::kInformation) style |= MB_ICONINFORMATION;
  if (request.icon == MessageIcon::kWarning) style |= MB_ICONWARNING;
  if (request.icon == MessageIcon::kError) style |= MB_ICONERROR;
  HWND owner = ActiveOwner();
  if (owner == nullptr) style |= MB_TASKMODAL;
  // Message texts name files, so they are read as paths are.
  MessageBoxW(owner, FromBytes(request.text).c_str(), FromBytes(request.caption).c_str(), style);
}

bool Runtime::AskQuestion(const MessageRequest& request) {
  if (question_handler_) return question_handler_(request);
  UINT style = MB_YESNO | MB_DEFBUTTON2 | MB_SETFOREGROUND;
  style |= request.icon == MessageIcon::kError ? MB_ICONERROR : MB_ICONQUESTION;
  HWND owner = ActiveOwner();
  if (owner == nullptr) style |= MB_TASKMODAL;
  return MessageBoxW(owner, FromBytes(request.text).c_str(), FromBytes(request.caption).c_str(), style) == IDYES;
}

Answer Runtime::AskYesNoCancel(const MessageRequest& request) {
  if (choice_handler_) return choice_handler_(request);
  // Esc and the close box give IDCANCEL.
  UINT style = MB_YESNOCANCEL | MB_DEFBUTTON1 | MB_SETFOREGROUND;
  style |= request.icon == MessageIcon::kError ? MB_ICONERROR : MB_ICONQUESTION;
  HWND owner = ActiveOwner();
  if (owner == nullptr) style |= MB_TASKMODAL;
  const int answer = MessageBoxW(owner, FromBytes(request.text).c_str(), FromBytes(request.caption).c_str(), style);
  return answer == IDYES ? Answer::kYes : answer == IDNO ? Answer::kNo : Answer::kCancel;
}

namespace system {

fs::path ToPath(std::string_view text) { return fs::path(FromBytes(text)); }
std::string FromPath(const fs::path& path) { return ToBytes(path.native()); }

std::string ProgramFileName(const std::string& name) { return name + ".exe"; }
bool MayRun(const fs::path&) { return true; }

// The file chooser on the common file dialog: a new name can be typed,
// nothing asks about overwriting.
FileAnswer ShowFileDialog(const FileRequest& request) {
  std::wstring filters;
  for (const FileFilter& f : request.filters) {
    filters += FromBytes(f.caption);
    filters += L'\0';
    filters += FromBytes(f.pattern);
    filters += L'\0';
  }
  filters += L'\0';
  std::wstring file(32768, L'\0');
  const std::wstring initial = FromBytes(request.file_name);
  initial.copy(file.data(), std::min(initial.size(), file.size() - 1));
  const std::wstring title = FromBytes(request.title);
  const std::wstring folder = FromBytes(request.initial_folder);
  const std::wstring extension = FromBytes(request.default_extension);
  std::error_code ec;
  const bool folder_exists = !folder.empty() && fs::is_directory(fs::path(folder), ec);

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = ActiveOwner();
  ofn.lpstrFilter = request.filters.empty() ? nullptr : filters.c_str();
  ofn.nFilterIndex = static_cast<DWORD>(request.filter_index >= 1 ? request.filter_index : 1);
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = folder_exists ? folder.c_str() : nullptr;
  ofn.lpstrTitle = title.c_str();
  ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLESIZING;
  if (!GetOpenFileNameW(&ofn)) return {};
  file.resize(wcslen(file.c_str()));
  return {true, ToBytes(file)};
}

}  // namespace system

ProgramResult Runtime::RunProgram(const ProgramRequest& request) {
  if (program_handler_) return program_handler_(request);
  ProgramResult result;
  std::vector<std::wstring> arguments;
  for (const std::string& a : request.arguments) arguments.push_back(FromBytes(a));
  std::wstring line = BuildCommandLine(FromBytes(request.program), arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    result.error = system_text::ReasonForError(GetLastError());
    return result;
  }
  CloseHandle(process.hThread);
  result.started = true;

  // Wait with the windows repainting, every window disabled so that the
  // dialog takes no input until the program ends.
  std::vector<HWND> disabled;
  EnumThreadWindows(GetCurrentThreadId(), CollectWindow, reinterpret_cast<LPARAM>(&disabled));
  for (HWND w : disabled) EnableWindow(w, FALSE);
  ++waiting_;
  bool quit = false;
  int quit_code = 0;
  while (MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        quit = true;
        quit_code = static_cast<int>(message.wParam);
        continue;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  --waiting_;
  for (HWND w : disabled) {
    if (IsWindow(w)) EnableWindow(w, TRUE);
  }
  if (quit) PostQuitMessage(quit_code);

  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  // An unhandled exception ends a program with its exception code, an
  // NTSTATUS error value.
  result.crashed = status >= 0xC0000000u;
  result.exit_status = static_cast<int>(status);
  return result;
}

}  // namespace kelvara::toolkit
