// SPDX-License-Identifier: MIT
// What the two implementations of the toolkit share, for toolkit/qt/ and
// toolkit/win32/ only (the dialog code sees toolkit.h): the record of a
// dialog's controls that both keep, and what the toolkit's shared half
// (dialog.cc, runtime.cc) asks of each system.
#ifndef KELVARA_TOOLKIT_IMPLEMENTATION_H_
#define KELVARA_TOOLKIT_IMPLEMENTATION_H_

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/toolkit.h"

namespace kelvara::toolkit {

inline constexpr std::size_t kMaxAboutText = 512;
inline constexpr std::size_t kMaxFolder = 260;

// The controls of a dialog: the template's entries in place order with the
// system's handle of each (`Handle`, null when missing), and what the system
// keeps for each control that has an id (`Control`).
template <class Control, class Handle>
struct ControlTable {
  std::vector<ControlTemplate> controls;  // by place
  std::vector<Handle> by_place;
  std::map<int, Control> by_id;

  // Takes the template's controls, sorted by place (equal places keep their
  // order).
  void TakeControls(std::span<const ControlTemplate> entries) {
    controls.assign(entries.begin(), entries.end());
    std::stable_sort(controls.begin(), controls.end(),
                     [](const ControlTemplate& a, const ControlTemplate& b) { return a.place < b.place; });
  }

  Control* Find(int id) {
    auto it = by_id.find(id);
    return it == by_id.end() ? nullptr : &it->second;
  }
  const Control* Find(int id) const {
    auto it = by_id.find(id);
    return it == by_id.end() ? nullptr : &it->second;
  }

  // The handle of the control at `place` in the template.
  Handle AtPlace(int place) const {
    for (std::size_t i = 0; i < controls.size() && i < by_place.size(); ++i) {
      if (controls[i].place == place) return by_place[i];
    }
    return Handle{};
  }
};

// Each system's part of the runtime, for the shared half.
namespace system {

// A path as the header's bytes and as std::filesystem's path.
std::filesystem::path ToPath(std::string_view text);
std::string FromPath(const std::filesystem::path& path);

// The file name of the executable of program `name` (".exe" added on
// Windows), and whether an existing regular file may be run.
std::string ProgramFileName(const std::string& name);
bool MayRun(const std::filesystem::path& file);

// The system's file chooser, shown for `request`; the path as the user
// chose it.
FileAnswer ShowFileDialog(const FileRequest& request);

}  // namespace system

}  // namespace kelvara::toolkit

#endif  // KELVARA_TOOLKIT_IMPLEMENTATION_H_
