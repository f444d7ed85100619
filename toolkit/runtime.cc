// SPDX-License-Identifier: MIT
// The window runtime's shared half: the About text, the command line,
// folders and paths, finding a program and what the file chooser does with
// the user's choice. The system's half is toolkit/qt/runtime.cc or
// toolkit/win32/runtime.cc.
#include <filesystem>
#include <system_error>

#include "platform/launch.h"
#include "toolkit/implementation.h"
#include "toolkit/toolkit.h"

namespace kelvara::toolkit {
namespace fs = std::filesystem;

// The text is cut to its first kMaxAboutText bytes.
void Runtime::SetAboutText(std::string_view text) { about_ = std::string(text.substr(0, kMaxAboutText)); }

std::string Runtime::CurrentFolder() const {
  std::error_code ec;
  const fs::path current = fs::current_path(ec);
  if (ec) return {};
  std::string folder = system::FromPath(current);
  // A folder longer than kMaxFolder gives "" rather than a cut path.
  return folder.size() > kMaxFolder ? std::string() : folder;
}

std::string Runtime::Argument(int n) const {
  if (n < 0 || n >= argc_ || argv_[n] == nullptr) return {};
  return argv_[n];
}

// For "/home/u/data.txt" the parts are drive "", folder "/" + "home/u" + "/" = "/home/u/", name
// "data" and extension ".txt". For "/a.txt" the relative folder is empty, so folder stays "/" with
// no second separator. If making the path absolute fails, the path is used as given.
PathParts Runtime::SplitPath(std::string_view path) {
  std::error_code ec;
  fs::path p = fs::absolute(system::ToPath(path), ec);
  if (ec) p = system::ToPath(path);
  PathParts parts;
  parts.drive = system::FromPath(p.root_name());
  const fs::path folder = p.parent_path().relative_path();
  parts.folder = system::FromPath(p.root_directory()) + system::FromPath(folder);
  if (!folder.empty()) parts.folder += static_cast<char>(fs::path::preferred_separator);
  parts.name = system::FromPath(p.stem());
  parts.extension = system::FromPath(p.extension());
  return parts;
}

std::string Runtime::ExecutableFolder() { return kelvara::ExecutableFolder(); }

std::string Runtime::FindProgram(const std::vector<std::string>& folders, const std::string& name) {
  const fs::path file = system::ToPath(system::ProgramFileName(name));
  for (const std::string& folder : folders) {
    // An empty entry is skipped rather than taken as the current folder.
    if (folder.empty()) continue;
    const fs::path candidate = system::ToPath(folder) / file;
    std::error_code ec;
    // The error_code form keeps a failing check from throwing; such a folder just does not match.
    if (fs::is_regular_file(candidate, ec) && system::MayRun(candidate)) return system::FromPath(candidate);
  }
  return {};
}

FileAnswer Runtime::ChooseFile(const FileRequest& request) {
  // A relative answer is made absolute against the current folder; failure counts as no choice.
  FileAnswer answer = file_handler_ ? file_handler_(request) : system::ShowFileDialog(request);
  if (!answer.chosen || answer.path.empty()) return {};
  std::error_code ec;
  fs::path path = fs::absolute(system::ToPath(answer.path), ec);
  if (ec) return {};
  // With default_extension "txt", "notes" becomes "notes.txt", unless a file named "notes" already
  // exists.
  if (!request.default_extension.empty() && !path.has_extension() && !fs::exists(path, ec)) {
    path += system::ToPath("." + request.default_extension);
  }
  const fs::path folder = path.parent_path();
  if (!fs::is_directory(folder, ec)) {
    ShowMessage({"Message", system::FromPath(folder) + ": the folder does not exist", MessageIcon::kError});
    return {};
  }
  // Choosing a file makes its folder the current folder.
  fs::current_path(folder, ec);
  return {true, system::FromPath(path)};
}

}  // namespace kelvara::toolkit
