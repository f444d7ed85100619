// SPDX-License-Identifier: MIT
#include "platform/launch.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#if defined(_WIN32)
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace kelvara {
namespace fs = std::filesystem;

std::string ExecutableFolder() {
#if defined(_WIN32)
  char buffer[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
  if (n == 0 || n == MAX_PATH) return {};
  return fs::path(std::string(buffer, n)).parent_path().string();
#else
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return self.parent_path().string();
#endif
}

#if defined(_WIN32)
namespace {

// _spawnv joins its arguments with blanks; each is quoted so that the started
// program's C runtime splits them back as they were.
std::string QuotedForWindows(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) return argument;
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(2 * backslashes, '\\');
  out.push_back('"');
  return out;
}

}  // namespace
#endif

void ReplaceWithSiblingProgram(const std::string& name, const std::vector<std::string>& arguments,
                               std::string* error) {
  const fs::path folder = ExecutableFolder();
  if (folder.empty()) {
    *error = "cannot tell where the program is installed";
    return;
  }
#if defined(_WIN32)
  const std::string file = name + ".exe";
#else
  const std::string file = name;
#endif
  std::vector<fs::path> candidates = {folder / file, folder.parent_path() / "libexec" / "kelvara" / file,
                                      folder.parent_path() / "lib" / "kelvara" / file};
  std::error_code ec;
  for (const fs::path& program : candidates) {
    if (!fs::exists(program, ec)) continue;
    const std::string path = program.string();
#if defined(_WIN32)
    std::vector<std::string> texts = {QuotedForWindows(path)};
    for (const std::string& argument : arguments) texts.push_back(QuotedForWindows(argument));
#else
    std::vector<std::string> texts = {path};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
#endif
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
#if defined(_WIN32)
    const intptr_t status = _spawnv(_P_WAIT, path.c_str(), argv.data());
    if (status >= 0) std::exit(static_cast<int>(status));
#else
    execv(path.c_str(), argv.data());
#endif
    *error = "cannot start " + path + ": " + std::strerror(errno);
    return;
  }
  *error = "the dialog program " + file + " is not installed beside " + (folder / "kelvara").string();
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace kelvara
