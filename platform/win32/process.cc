// SPDX-License-Identifier: MIT
// Running another program to its end on Windows: CreateProcessW with a
// command line quoted by BuildCommandLine, so that the program receives
// exactly the arguments given, and no console window of its own.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/process.h"
#include "platform/win32/command_line.h"
#include "platform/win32/system_text.h"

namespace kelvara {
namespace fs = std::filesystem;

using system_text::ReasonForError;
using system_text::Utf8FromWide;
using system_text::WideFromUtf8;

SystemKind ThisSystem() { return SystemKind::kWindows; }

std::string ProgramFileName(const std::string& name) { return name + ".exe"; }

std::optional<std::string> EnvironmentValue(const std::string& name) {
  const wchar_t* value = _wgetenv(WideFromUtf8(name).c_str());
  if (value == nullptr) return std::nullopt;
  return Utf8FromWide(value);
}

std::string FindOnSearchPath(const std::string& name, const std::string& search_path) {
  std::size_t start = 0;
  while (start <= search_path.size()) {
    const std::size_t end = std::min(search_path.find(';', start), search_path.size());
    std::string folder = search_path.substr(start, end - start);
    start = end + 1;
    // A PATH entry may be quoted, for a folder with a ';' in its name.
    if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"') folder = folder.substr(1, folder.size() - 2);
    if (folder.empty()) continue;
    const fs::path candidate = fs::path(WideFromUtf8(folder)) / WideFromUtf8(ProgramFileName(name));
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec)) return Utf8FromWide(candidate.wstring());
  }
  return {};
}

ProgramRun RunProgramInFolder(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& folder, const std::string& log_path) {
  ProgramRun run;
  std::error_code ec;
  const std::wstring wide_program = fs::absolute(fs::path(WideFromUtf8(program)), ec).wstring();
  if (ec) {
    run.error = "cannot start " + program + ": " + ec.message();
    return run;
  }
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  // Shared for writing too: the copy a program that has just ended held may
  // still be open for a moment (under wine it is), and the next run with the
  // same log must not be refused for it.
  const HANDLE log =
      CreateFileW(WideFromUtf8(log_path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (log == INVALID_HANDLE_VALUE) {
    run.error = "cannot write " + log_path + ": " + ReasonForError(GetLastError());
    return run;
  }
  const HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  std::vector<std::wstring> wide;
  for (const std::string& a : arguments) wide.push_back(WideFromUtf8(a));
  std::wstring line = BuildCommandLine(wide_program, wide);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = log;
  startup.hStdError = log;
  PROCESS_INFORMATION process{};
  const std::wstring wide_folder = WideFromUtf8(folder);
  const BOOL started = CreateProcessW(wide_program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                      nullptr, wide_folder.c_str(), &startup, &process);
  const DWORD error = GetLastError();
  CloseHandle(log);
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  if (!started) {
    run.error = "cannot start " + program + ": " + ReasonForError(error);
    return run;
  }
  run.started = true;
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  // An unhandled exception ends a program with its exception code, an
  // NTSTATUS error value.
  run.crashed = status >= 0xC0000000u;
  run.exit_status = static_cast<int>(status);
  return run;
}

}  // namespace kelvara
