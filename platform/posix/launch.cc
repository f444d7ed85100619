// SPDX-License-Identifier: MIT
#include "platform/launch.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace kelvara {
namespace fs = std::filesystem;

// Reads the /proc/self/exe link, which names the running executable on Linux; any failure to read
// it gives "", which callers take to mean that the install folder is unknown.
std::string ExecutableFolder() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return self.parent_path().string();
}

// When execv succeeds this process becomes the sibling program and the call never returns; every
// path that does return sets *error. The sibling's argv[0] is its full path, followed by
// `arguments`.
void ReplaceWithSiblingProgram(const std::string& name, const std::vector<std::string>& arguments, std::string* error) {
  const fs::path folder = ExecutableFolder();
  if (folder.empty()) {
    *error = "cannot tell where the program is installed";
    return;
  }
  const fs::path program = folder / name;
  std::error_code ec;
  if (fs::exists(program, ec)) {
    const std::string path = program.string();
    std::vector<std::string> texts = {path};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    *error = "cannot start " + path + ": " + std::strerror(errno);
    return;
  }
  *error = "the dialog program " + name + " is not installed beside " + (folder / "kelvara").string();
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace kelvara
