// SPDX-License-Identifier: MIT
// Starting the dialog program from kelvara.exe on Windows. Windows cannot
// replace a running process by another, so kelvara.exe starts
// kelvara-dialog.exe as a child with the same arguments, waits for it and
// ends with its exit status: to whoever started kelvara.exe the two behave as
// one program.
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/launch.h"
#include "platform/win32/command_line.h"
#include "platform/win32/system_text.h"

namespace kelvara {
namespace fs = std::filesystem;

using system_text::ReasonForError;
using system_text::Utf8FromWide;
using system_text::WideFromUtf8;

namespace {

std::wstring ExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) return buffer.substr(0, n);
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

// Runs `program` with `arguments`, waits for its end and stores its exit
// status in *status. Returns false, with the reason in *error, when it could
// not be started.
bool RunAndWait(const std::wstring& program, const std::vector<std::wstring>& arguments, DWORD* status,
                std::string* error) {
  std::wstring line = BuildCommandLine(program, arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    *error = "cannot start " + Utf8FromWide(program) + ": " + ReasonForError(GetLastError());
    return false;
  }
  CloseHandle(process.hThread);
  // Started from Explorer, kelvara.exe got a console window of its own; the
  // dialog does not need it, so it closes. A command prompt's console stays.
  DWORD console_processes[2];
  if (GetConsoleProcessList(console_processes, 2) == 1) FreeConsole();
  WaitForSingleObject(process.hProcess, INFINITE);
  *status = 1;
  GetExitCodeProcess(process.hProcess, status);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace

std::string ExecutableFolder() {
  const std::wstring self = ExecutablePath();
  if (self.empty()) return {};
  return Utf8FromWide(fs::path(self).parent_path().wstring());
}

void ReplaceWithSiblingProgram(const std::string& name, const std::vector<std::string>& arguments, std::string* error) {
  const std::wstring self = ExecutablePath();
  if (self.empty()) {
    *error = "cannot tell where the program is installed";
    return;
  }
  const fs::path folder = fs::path(self).parent_path();
  const fs::path program = folder / (WideFromUtf8(name) + L".exe");
  std::error_code ec;
  if (!fs::exists(program, ec)) {
    *error = "the dialog program " + name + ".exe is not installed beside " + Utf8FromWide(self);
    return;
  }
  std::vector<std::wstring> wide;
  for (const std::string& a : arguments) wide.push_back(WideFromUtf8(a));
  DWORD status = 1;
  if (RunAndWait(program.wstring(), wide, &status, error)) std::exit(static_cast<int>(status));
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return {argv, argv + argc};
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  return arguments;
}

}  // namespace kelvara
