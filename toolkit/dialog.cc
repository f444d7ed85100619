// SPDX-License-Identifier: MIT
// The dialog record's shared half: its life, the callbacks, what ends a modal run, the
// About text and the cut or padded texts. The system's half is in
// toolkit/qt/ or toolkit/win32/.
#include "toolkit/toolkit.h"

namespace kelvara::toolkit {

Dialog::Dialog(Runtime& runtime) : runtime_(runtime) {}

Dialog::~Dialog() { Release(); }

void Dialog::Release() {
  window_.reset();
  callbacks_.clear();
}

void Dialog::SetCallback(int id, Callback callback) {
  if (window_) callbacks_[id] = std::move(callback);
}

bool Dialog::HasCallback(int id) const { return callbacks_.count(id) != 0; }

void Dialog::Run(int id, int reason) {
  if (!window_) return;
  auto it = callbacks_.find(id);
  if (it == callbacks_.end()) return;
  Callback callback = it->second;  // the map may change while it runs
  callback(*this, id, reason);
}

bool Dialog::MayClose(int id) { return !close_check_ || close_check_(*this, id); }

void Dialog::ShowAbout() { runtime_.ShowMessage({"About Kelvara", runtime_.AboutText(), MessageIcon::kInformation}); }

std::string Dialog::GetText(int id, std::size_t length) const {
  std::string text = GetText(id);
  text.resize(length, ' ');
  return text;
}

}  // namespace kelvara::toolkit
