// SPDX-License-Identifier: MIT
#include "platform/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

extern char** environ;

namespace kelvara {
namespace fs = std::filesystem;

SystemKind ThisSystem() { return SystemKind::kPosix; }

std::string ProgramFileName(const std::string& name) { return name; }

std::optional<std::string> EnvironmentValue(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// Scans for ':' by hand, and `start` runs up to size() inclusive so a trailing ':' still yields a
// last, empty entry. Example: "/bin::/usr/bin" gives "/bin", "" (skipped) and "/usr/bin". A
// candidate counts only if it is a regular file this process may execute (access with X_OK), and
// the first match wins.
std::string FindOnSearchPath(const std::string& name, const std::string& search_path) {
  std::size_t start = 0;
  while (start <= search_path.size()) {
    // find returns npos after the last ':', and min turns that into size(), so the final folder is
    // taken whole.
    const std::size_t end = std::min(search_path.find(':', start), search_path.size());
    const std::string folder = search_path.substr(start, end - start);
    start = end + 1;
    if (folder.empty()) continue;
    const fs::path candidate = fs::path(folder) / ProgramFileName(name);
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec) && access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

ProgramRun RunProgramInFolder(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& folder, const std::string& log_path) {
  ProgramRun run;
  // The child changes into `folder` before it starts the program, so every
  // path it is given must not depend on the current folder.
  std::error_code ec;
  // Both paths are made absolute here, before the change of folder queued below takes effect in
  // the child.
  const std::string absolute_program = fs::absolute(program, ec).string();
  const std::string absolute_log = fs::absolute(log_path, ec).string();
  if (ec) {
    run.error = ec.message();
    return run;
  }
  // O_CLOEXEC keeps this descriptor itself out of the child; the dup2 copies made onto 1 and 2 do
  // not carry the flag, so only they survive the exec. The mode 0644 is still reduced by the
  // umask.
  const int log = open(absolute_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (log < 0) {
    run.error = "cannot write " + log_path + ": " + std::strerror(errno);
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The file actions run in the child in this order: stdin from /dev/null, stdout and stderr onto
  // the log, then the change of folder, so a relative log path would already be fixed.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, log, 1);
  posix_spawn_file_actions_adddup2(&actions, log, 2);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<std::string> texts = {absolute_program};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns an error number instead of setting errno, hence strerror(rc) below.
  const int rc = posix_spawn(&pid, absolute_program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the log descriptor is no longer needed once the child holds its own.
  close(log);
  if (rc != 0) {
    run.error = "cannot start " + program + ": " + std::strerror(rc);
    return run;
  }
  run.started = true;
  int status = 0;
  // A wait cut short by a signal is retried; any other waitpid failure is reported as crashed,
  // with started already true.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      run.crashed = true;
      return run;
    }
  }
  // A normal exit gives a status of 0 to 255; ending by a signal counts as crashed.
  if (WIFEXITED(status)) {
    run.exit_status = WEXITSTATUS(status);
  } else {
    run.crashed = true;
  }
  return run;
}

}  // namespace kelvara
