// SPDX-License-Identifier: MIT
// Runs a program with an argument list (no shell) and collects its exit
// status and output, for the command-line tests. On Windows the arguments
// (UTF-8) become one command line quoted as the program will split it, and
// the output's CR LF line ends become LF.
#ifndef KELVARA_TESTS_RUN_PROGRAM_H_
#define KELVARA_TESTS_RUN_PROGRAM_H_

#if defined(_WIN32)
#include <windows.h>

#include "platform/win32/command_line.h"
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

#include <string>
#include <vector>

#include "tests/test_util.h"

namespace kelvara::testing {

struct ProgramResult {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string out;
  std::string err;
};

#if defined(_WIN32)

inline std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

inline ProgramResult RunProgram(const std::vector<std::string>& args, const std::string& folder = "") {
  TempDir capture;
  const std::string out_path = capture.File("out");
  const std::string err_path = capture.File("err");
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  auto open_capture = [&](const std::string& path) {
    return CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  const HANDLE out = open_capture(out_path);
  const HANDLE err = open_capture(err_path);
  std::wstring line;
  for (const std::string& a : args) line += (line.empty() ? L"" : L" ") + QuoteArgument(WidePath(a));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  const std::wstring cwd = WidePath(folder);
  const bool started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      folder.empty() ? nullptr : cwd.c_str(), &startup, &process);
  const DWORD start_error = started ? 0 : GetLastError();
  CloseHandle(out);
  CloseHandle(err);
  ProgramResult result;
  if (!started) {
    // Said, so that a failed start does not read as a silent program.
    result.err = "could not start " + args.front() + ": Windows error " + std::to_string(start_error);
    return result;
  }
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  if (GetExitCodeProcess(process.hProcess, &status)) result.status = static_cast<int>(status);
  CloseHandle(process.hProcess);
  // The C library ends console lines with CR LF on Windows; the tests
  // compare the text.
  result.out = WithoutCarriageReturns(ReadFile(out_path));
  result.err = WithoutCarriageReturns(ReadFile(err_path));
  return result;
}

#else

inline ProgramResult RunProgram(const std::vector<std::string>& args, const std::string& folder = "") {
  TempDir capture;
  const std::string out_path = capture.File("out");
  const std::string err_path = capture.File("err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Run in `folder` by changing into it around the spawn (tests run one at a time).
  std::string previous;
  if (!folder.empty()) {
    previous = std::filesystem::current_path().string();
    std::filesystem::current_path(folder);
  }
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  if (!previous.empty()) std::filesystem::current_path(previous);
  posix_spawn_file_actions_destroy(&actions);
  ProgramResult result;
  if (rc != 0) return result;
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  result.out = ReadFile(out_path);
  result.err = ReadFile(err_path);
  return result;
}

// Starts a program with an argument list, its output thrown away; returns
// its process id (0 when it could not start). The caller waits for it.
inline pid_t StartProgram(const std::vector<std::string>& args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : 0;
}

#endif

}  // namespace kelvara::testing

#endif  // KELVARA_TESTS_RUN_PROGRAM_H_
