// SPDX-License-Identifier: MIT
// Choosing a file for reading or writing.
#include <filesystem>
#include <string>

#include "ui/file_choosing.h"
#include "io/file_system.h"

namespace kelvara {

// Built once, on the first call, and shared by every caller. The order is the 1-based filter
// numbering that kDataFilesFilter (1), kGeomFilesFilter (4) and ChooseFile's extension lookup rely
// on, so inserting a filter shifts those numbers.
const std::vector<toolkit::FileFilter>& FileFilters() {
  static const std::vector<toolkit::FileFilter> filters = {
      {"Data Files (*.dat)", "*.dat"}, {"Text Files (*.txt)", "*.txt"}, {"Fortran Files (*.f90;*.f)", "*.f90;*.f"},
      {"Geom Files", "*.geo"},         {"All files (*.*)", "*.*"},
  };
  return filters;
}

// The chooser starts with file_name's trimmed text as the proposed name. file_name is written only
// after a choice is made.
bool ShowFileChooser(toolkit::Runtime& runtime, const std::string& initial_folder,
                     const std::vector<toolkit::FileFilter>& filters, std::string_view title, int filter,
                     std::string_view default_extension, PathText& file_name) {
  toolkit::FileRequest request;
  request.title = std::string(title);
  request.initial_folder = initial_folder;
  request.filters = filters;
  request.filter_index = filter;
  request.file_name = std::string(file_name.Trimmed());
  request.default_extension = std::string(default_extension);
  const toolkit::FileAnswer answer = runtime.ChooseFile(request);
  // On cancel nothing has been assigned yet, so file_name keeps its old text.
  if (!answer.chosen) return false;
  if (!file_name.TryAssign(answer.path)) {
    // A path cut to fit would name another file.
    runtime.ShowMessage({"Message",
                         answer.path + ": the path is longer than 260 characters; choose a file with a shorter path",
                         toolkit::MessageIcon::kError});
    return false;
  }
  return true;
}

bool ChooseFile(toolkit::Runtime& runtime, PathText& file_name, int filter, std::string_view title) {
  std::string initial_folder;
  const std::string current = runtime.CurrentFolder();
  // Appending an empty component leaves a trailing separator, so the start folder reads as a
  // folder. With no current folder the chooser gets an empty start folder.
  if (!current.empty()) initial_folder = TextOfPath(PathFromText(current) / "Dat" / "");
  // The default extension is the first filter's: "*.geo" gives "geo".
  std::string extension;
  const std::vector<toolkit::FileFilter>& filters = FileFilters();
  // A filter number out of range gives no default extension. Only the pattern before the first ';'
  // counts, and only a plain "*.ext" form: "*.f90;*.f" gives "f90", while "*.*" has '*' at index 2
  // and gives none.
  if (filter >= 1 && filter <= static_cast<int>(filters.size())) {
    const std::string& pattern = filters[static_cast<std::size_t>(filter - 1)].pattern;
    const std::string first = pattern.substr(0, pattern.find(';'));
    if (first.rfind("*.", 0) == 0 && first.find_first_of("*?", 2) == std::string::npos) extension = first.substr(2);
  }
  return ShowFileChooser(runtime, initial_folder, filters, title, filter, extension, file_name);
}

}  // namespace kelvara
