// SPDX-License-Identifier: MIT
// ChooseFile and ShowFileChooser: choosing a file for reading or writing.
#include <filesystem>
#include <string>

#include "ui/ui.h"
#include "io/file_system.h"

namespace kelvara {

const std::vector<platform::FileFilter>& FileFilters() {
  static const std::vector<platform::FileFilter> filters = {
      {"Data Files (*.dat)", "*.dat"},
      {"Text Files (*.txt)", "*.txt"},
      {"Fortran Files (*.f90;*.f)", "*.f90;*.f"},
      {"Geom Files", "*.geo"},
      {"All files (*.*)", "*.*"},
  };
  return filters;
}

int ShowFileChooser(platform::Runtime& runtime, const std::string& initial_folder,
               const std::vector<platform::FileFilter>& filters, std::string_view title, int filter,
               std::string_view default_extension, PathText& file_name) {
  platform::FileRequest request;
  request.title = std::string(title);
  request.initial_folder = initial_folder;
  request.filters = filters;
  request.filter_index = filter;
  request.file_name = std::string(file_name.Trimmed());
  request.default_extension = std::string(default_extension);
  const platform::FileAnswer answer = runtime.ChooseFile(request);
  if (!answer.chosen) return 0;
  if (!file_name.TryAssign(answer.path)) {
    // A path cut to fit would name another file.
    runtime.ShowMessage({"Message",
                         answer.path + ": the path is longer than 260 characters; choose a file with a shorter path",
                         platform::MessageIcon::kError});
    return 0;
  }
  return 1;
}

int ChooseFile(platform::Runtime& runtime, PathText& file_name, int filter, std::string_view title) {
  std::string initial_folder;
  const std::string current = runtime.CurrentFolder();
  if (!current.empty()) initial_folder = TextOfPath(PathFromText(current) / "Dat" / "");
  // The default extension is the first filter's: "*.geo" gives "geo".
  std::string extension;
  const std::vector<platform::FileFilter>& filters = FileFilters();
  if (filter >= 1 && filter <= static_cast<int>(filters.size())) {
    const std::string& pattern = filters[static_cast<std::size_t>(filter - 1)].pattern;
    const std::string first = pattern.substr(0, pattern.find(';'));
    if (first.rfind("*.", 0) == 0 && first.find_first_of("*?", 2) == std::string::npos) extension = first.substr(2);
  }
  return ShowFileChooser(runtime, initial_folder, filters, title, filter, extension, file_name);
}

}  // namespace kelvara
