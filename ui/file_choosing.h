// SPDX-License-Identifier: MIT
// Choosing a file for reading or writing: the chooser's filters, the folder
// it starts in and the extension a typed name gets.
#ifndef KELVARA_UI_FILE_CHOOSING_H_
#define KELVARA_UI_FILE_CHOOSING_H_

#include <string>
#include <string_view>
#include <vector>

#include "model/model.h"
#include "toolkit/toolkit.h"

namespace kelvara {

// The file chooser's five filters, in order: 1 data files, 2 text files,
// 3 Fortran sources, 4 Geom files, 5 all files.
const std::vector<toolkit::FileFilter>& FileFilters();
inline constexpr int kDataFilesFilter = 1;
inline constexpr int kGeomFilesFilter = 4;

// Lets the user choose a file, starting in the Dat sub-folder of the current
// folder, with `filter` shown first; a name typed without an extension gets
// that filter's ("geo" for Geom files, "dat" for data files).
// Returns true and stores the chosen absolute path in file_name when a file
// was chosen; returns false and leaves file_name unchanged when the user
// cancelled or the path does not fit 260 characters (which is said in a
// message box).
bool ChooseFile(toolkit::Runtime& runtime, PathText& file_name, int filter, std::string_view title);

// ChooseFile's call of the file chooser.
bool ShowFileChooser(toolkit::Runtime& runtime, const std::string& initial_folder,
                     const std::vector<toolkit::FileFilter>& filters, std::string_view title, int filter,
                     std::string_view default_extension, PathText& file_name);

}  // namespace kelvara

#endif  // KELVARA_UI_FILE_CHOOSING_H_
