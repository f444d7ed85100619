// SPDX-License-Identifier: MIT
// OnButton: the file names, CREATE, VIEW and PREVIEW.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "ui/command_words.h"
#include "ui/field_reading.h"
#include "ui/file_choosing.h"
#include "ui/main_dialog.h"
#include "analysis_file/analysis_file.h"
#include "io/file_system.h"
#include "model/checks.h"
#include "model/model_warnings.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;
using toolkit::MessageIcon;

constexpr char kEditorVariable[] = "KELVARA_EDITOR";
constexpr char kPreviewProgram[] = "kelvara-preview";

void ShowError(toolkit::Dialog& dialog, const std::string& text) {
  dialog.runtime().ShowMessage({"Message", text, MessageIcon::kError});
}

void Enable(toolkit::Dialog& dialog, int id) { dialog.SetLogical(id, true, toolkit::Index::kEnabled); }

// Reads a file name edit into its path; a name that does not fit is not cut
// (that would name another file) but remembered as too long. A relative name
// means the current folder at the time it is typed: choosing a file later
// changes the current folder, and the name must still name the same file.
void ReadPathEdit(toolkit::Dialog& dialog, int id, PathText& path, bool& too_long) {
  std::string text = dialog.GetText(id);
  if (text.find_first_not_of(' ') != std::string::npos) {
    std::error_code ec;
    const fs::path full = fs::absolute(PathFromText(text), ec);
    if (!ec) text = TextOfPath(full);
  }
  too_long = !path.TryAssign(text);
  if (too_long) path.Clear();
}

// The file name edits show the full paths the typed names were resolved to,
// once the names were used or the current folder changed.
void ShowFullNames(ProgramRecords& r, toolkit::Dialog& dialog) {
  const struct {
    int id;
    const PathText& path;
    bool too_long;
  } edits[] = {{kGeomFileEdit, r.ps.geom_file, r.dialog.geom_name_too_long},
               {kAnalysisFileEdit, r.ps.analysis_file, r.dialog.analysis_name_too_long}};
  for (const auto& e : edits) {
    if (e.too_long || e.path.IsBlank()) continue;
    if (dialog.GetText(e.id) != e.path.Trimmed()) dialog.SetText(e.id, e.path.Trimmed());
  }
}

std::string TooLong(const char* what) {
  return std::string("the ") + what + " name is longer than 260 characters; choose a file with a shorter path";
}

// "1 + 2" with the line break a message box shows.
std::string OneLineBreak(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c != '\r') out.push_back(c);
  }
  return out;
}

std::string EditorSetting() {
  const char* value = std::getenv(kEditorVariable);
  if (value != nullptr && *value != '\0') {
    return std::string("The text editor is the program named by the environment variable ") + kEditorVariable +
           ", which is set to \"" + value + "\".";
  }
  const toolkit::Runtime::DefaultProgram editor = toolkit::Runtime::DefaultEditor();
  return std::string("The text editor is the program named by the environment variable ") + kEditorVariable +
         "; it is not set, so Kelvara uses " + editor.program + ", " + editor.description + ".";
}

// Opens the file in the text editor and waits until the editor ends.
void ViewFile(toolkit::Dialog& dialog, const PathText& path, bool too_long, const char* what) {
  if (too_long) {
    ShowError(dialog, TooLong(what));
    return;
  }
  const std::string file(path.Trimmed());
  if (file.empty()) {
    ShowError(dialog, std::string("no ") + what + " is named yet; choose one with Select or type its name");
    return;
  }
  std::error_code ec;
  if (!fs::exists(PathFromText(file), ec)) {
    ShowError(dialog, file + ": the file does not exist; create it first with CREATE");
    return;
  }
  // The editor setting may hold a command with arguments ("code --wait"):
  // split as a shell splits words, but no shell runs it.
  const char* variable = std::getenv(kEditorVariable);
  std::vector<std::string> command;
  std::string error;
  if (variable != nullptr && !SplitCommandWords(variable, &command, &error)) {
    ShowError(dialog, file + ": cannot open it in the text editor: " + error + ".\n" + EditorSetting());
    return;
  }
  if (command.empty()) command = {toolkit::Runtime::DefaultEditor().program};
  const std::string editor = command.front();
  // A name that starts with '-' would read as an option.
  command.push_back(file.front() == '-' ? "./" + file : file);
  const toolkit::ProgramResult result =
      dialog.runtime().RunProgram({editor, std::vector<std::string>(command.begin() + 1, command.end())});
  if (!result.started) {
    ShowError(dialog, file + ": cannot open it in the text editor: the program \"" + editor +
                          "\" could not be started (" + result.error + ").\n" + EditorSetting());
  } else if (result.crashed || result.exit_status != 0) {
    ShowError(dialog, file + ": the text editor \"" + editor + "\" " +
                          (result.crashed ? std::string("ended abnormally")
                                          : "ended with exit status " + std::to_string(result.exit_status)) +
                          ".\n" + EditorSetting());
  }
}

// Shows the Analysis geometry file in the preview program, given its
// absolute path, and waits until the program ends.
void Preview(ProgramRecords& r, toolkit::Dialog& dialog) {
  if (r.dialog.analysis_name_too_long) {
    ShowError(dialog, TooLong("Analysis geometry file"));
    return;
  }
  const std::string name(PathWithoutPadding(r.ps.analysis_file.View()));
  if (name.empty()) {
    ShowError(dialog, "no Analysis geometry file is named yet; choose one with Select or type its name");
    return;
  }
  const toolkit::PathParts parts = toolkit::Runtime::SplitPath(name);
  const std::string file = parts.drive + parts.folder + parts.name + parts.extension;
  std::error_code ec;
  if (!fs::exists(PathFromText(file), ec)) {
    ShowError(dialog, file + ": the file does not exist; create it first with CREATE");
    return;
  }
  const std::string start_folder(r.start_folder.Trimmed());
  const std::string beside = toolkit::Runtime::ExecutableFolder();
  const std::string program = toolkit::Runtime::FindProgram({start_folder, beside}, kPreviewProgram);
  if (program.empty()) {
    ShowError(dialog, file + ": cannot show it: the preview program " + kPreviewProgram + " is neither in " +
                          (start_folder.empty() ? std::string("the start folder") : start_folder) + " nor in " +
                          (beside.empty() ? std::string("the program's folder") : beside));
    return;
  }
  const toolkit::ProgramResult result = dialog.runtime().RunProgram({program, {file}});
  if (!result.started) {
    ShowError(dialog, file + ": cannot show it: the preview program " + program + " could not be started (" +
                          result.error + ")");
  } else if (result.crashed) {
    ShowError(dialog, file + ": the preview program " + program + " ended abnormally");
  }
}

// What an engineer must be told about the model of `values` (and of the Geom
// file's lines the reader noted), written all the same: every warning in one
// box, after the file's own message.
void ShowWarnings(toolkit::Dialog& dialog, const ParameterSet& values, std::span<const GeomLineNote> notes = {}) {
  const std::vector<std::string> warnings = ModelWarnings(values, notes);
  if (warnings.empty()) return;
  std::string text = "Written all the same; please check:";
  for (const std::string& warning : warnings) text += "\n\n\u2022 " + warning;
  dialog.runtime().ShowMessage({"Message", text, MessageIcon::kWarning});
}

// Shows each message in a box of its own; true when there is none.
bool NoneShown(toolkit::Dialog& dialog, const std::vector<std::string>& messages) {
  for (const std::string& message : messages) ShowError(dialog, message);
  return messages.empty();
}

// How CREATE runs: on its own, or as the first step of VESTRA Create, which
// applies material values typed without asking (the user asked to save the
// values on screen) and shows the model's warnings itself.
enum class CreateStep { kOnItsOwn, kBeforeVestraCreate };

// CREATE: the Geom file from the values on screen, when every number field
// reads whole and CREATE's checks pass. Material values typed and not
// applied are applied first when the user says so. True when the file was
// written.
bool CreateGeomFile(ProgramRecords& r, toolkit::Dialog& dialog, CreateStep step) {
  if (!NoneShown(dialog, UnreadableNumberFields(dialog))) return false;
  if (MaterialValuesUnapplied(r, dialog)) {
    toolkit::Answer answer = toolkit::Answer::kYes;
    if (step == CreateStep::kOnItsOwn) {
      const int k = dialog.GetInteger(kMaterialList, toolkit::Index::kSelection);
      const std::string which = k >= 1 ? "for material type " + std::to_string(k) + " " : "";
      answer = dialog.runtime().AskYesNoCancel(
          {"Message",
           "The values typed " + which +
               "are not applied.\nApply them before the Geom file is written?\n\nYes: APPLY, then CREATE.\nNo: "
               "CREATE without them.\nCancel: nothing is written.",
           MessageIcon::kNone});
    }
    if (answer == toolkit::Answer::kCancel) return false;
    if (answer == toolkit::Answer::kYes && !ApplyMaterialValues(r, dialog)) return false;
  }
  if (!NoneShown(dialog, GeomCreateRefusals(r.ps, r.dialog.rows_applied))) return false;
  if (r.dialog.geom_name_too_long) {
    ShowError(dialog, TooLong("Geom file"));
    return false;
  }
  const Status s = SaveGeomFile(r.ps);
  if (!s.ok()) {
    ShowError(dialog, s.ToString());
    return false;
  }
  MarkValuesSaved(r);
  dialog.runtime().ShowMessage({"Create Message", GeomCreatedMessage(r.ps), MessageIcon::kInformation});
  if (step == CreateStep::kOnItsOwn) ShowWarnings(dialog, r.ps);
  Enable(dialog, kViewGeomButton);
  Enable(dialog, kSelectAnalysisButton);
  return true;
}

// True when the Geom file that generation reads would not hold the values on
// screen: written as a Geom file, the Parameter set the screen shows gives
// other text than the one the Geom file loads to (so each real is compared
// at the 7 digits a Geom file holds), the file cannot be loaded, or material
// values were typed and not applied.
bool ScreenDiffersFromGeomFile(const ProgramRecords& r, toolkit::Dialog& dialog) {
  if (MaterialValuesUnapplied(r, dialog)) return true;
  ParameterSet on_disk = r.ps;  // loaded as generation loads it
  if (!LoadGeomFile(on_disk).ok()) return true;
  return GeomFileText(on_disk) != GeomFileText(r.ps);
}

void CreateAnalysisFile(ProgramRecords& r, toolkit::Dialog& dialog) {
  if (r.dialog.geom_name_too_long) {
    ShowError(dialog, TooLong("Geom file"));
    return;
  }
  if (r.dialog.analysis_name_too_long) {
    ShowError(dialog, TooLong("Analysis geometry file"));
    return;
  }
  if (!NoneShown(dialog, UnreadableNumberFields(dialog))) return;
  if (!r.ps.geom_file.IsBlank() && ScreenDiffersFromGeomFile(r, dialog)) {
    const toolkit::Answer answer = dialog.runtime().AskYesNoCancel(
        {"Message",
         "The values on screen differ from those in the Geom file\n" + std::string(r.ps.geom_file.Trimmed()) +
             "\n\nSave them in it first?\n\nYes: CREATE the Geom file, then the VESTRA geometry file from it.\nNo: "
             "the VESTRA geometry file from the Geom file as it is.\nCancel: nothing is written.",
         MessageIcon::kNone});
    if (answer == toolkit::Answer::kCancel) return;
    if (answer == toolkit::Answer::kYes && !CreateGeomFile(r, dialog, CreateStep::kBeforeVestraCreate)) return;
  }
  // Generation reloads the Parameter set from the Geom file; it works on a
  // copy so that the values the user typed since stay in the dialog's record.
  ParameterSet generated = r.ps;
  std::vector<GeomLineNote> notes;
  const Status s = WriteAnalysisFile(generated, r.tables, GenerationReport(r), LocalTimeNow(), &notes);
  if (!s.ok()) {
    ShowError(dialog, s.ToString());
    return;
  }
  dialog.runtime().ShowMessage(
      {"Kelvara Message", OneLineBreak(AnalysisCreatedMessage(generated)), MessageIcon::kInformation});
  ShowWarnings(dialog, generated, notes);
  Enable(dialog, kViewAnalysisButton);
  Enable(dialog, kPreviewButton);
}

}  // namespace

void OnButton(ProgramRecords& r, toolkit::Dialog& dialog, int id, int reason) {
  (void)reason;
  ParameterSet& ps = r.ps;
  DialogState& state = r.dialog;
  switch (id) {
    case kSelectGeomButton:
      if (ChooseFile(dialog.runtime(), ps.geom_file, kGeomFilesFilter, "Select Geom File")) {
        state.geom_name_too_long = false;
        dialog.SetText(kGeomFileEdit, ps.geom_file.Trimmed());
        ShowFullNames(r, dialog);
        Enable(dialog, kCreateGeomButton);
        Enable(dialog, kViewGeomButton);
      }
      break;
    case kGeomFileEdit:
      ReadPathEdit(dialog, kGeomFileEdit, ps.geom_file, state.geom_name_too_long);
      Enable(dialog, kCreateGeomButton);
      break;
    case kCreateGeomButton:
      ShowFullNames(r, dialog);
      CreateGeomFile(r, dialog, CreateStep::kOnItsOwn);
      break;
    case kViewGeomButton:
      ShowFullNames(r, dialog);
      ViewFile(dialog, ps.geom_file, state.geom_name_too_long, "Geom file");
      break;
    case kSelectAnalysisButton:
      if (ChooseFile(dialog.runtime(), ps.analysis_file, kDataFilesFilter, "Select Vestra Input File")) {
        state.analysis_name_too_long = false;
        dialog.SetText(kAnalysisFileEdit, ps.analysis_file.Trimmed());
        ShowFullNames(r, dialog);
        Enable(dialog, kCreateAnalysisButton);
        Enable(dialog, kViewAnalysisButton);
      }
      break;
    case kAnalysisFileEdit:
      ReadPathEdit(dialog, kAnalysisFileEdit, ps.analysis_file, state.analysis_name_too_long);
      Enable(dialog, kCreateAnalysisButton);
      break;
    case kCreateAnalysisButton:
      ShowFullNames(r, dialog);
      CreateAnalysisFile(r, dialog);
      break;
    case kViewAnalysisButton:
      ShowFullNames(r, dialog);
      ViewFile(dialog, ps.analysis_file, state.analysis_name_too_long, "Analysis geometry file");
      break;
    case kPreviewButton:
      ShowFullNames(r, dialog);
      Preview(r, dialog);
      break;
    default:
      break;
  }
}

}  // namespace kelvara
