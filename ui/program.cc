// SPDX-License-Identifier: MIT
// RunKelvara, RunMainDialog and OnDialogEvent: start-up and the set-up of the Main dialog.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "ui/field_reading.h"
#include "ui/main_dialog.h"
#include "io/file_system.h"

#if KELVARA_BUILTIN_IMAGES
#include "resources/builtin_images.h"
#endif

namespace kelvara {
namespace {

namespace fs = std::filesystem;
using toolkit::Dialog;
using toolkit::Index;

// Closing loses the values not saved in a Geom file: the user says first
// whether that is meant. True when nothing is lost or the user said Yes.
bool MayDiscardValues(ProgramRecords& r, Dialog& dialog) {
  // When nothing differs from the last saved values, the dialog closes without asking.
  if (!ValuesUnsaved(r, dialog)) return true;
  // The answer becomes the result: true lets the close go on, false keeps the dialog open.
  return dialog.runtime().AskQuestion(
      {"Message", "Discard the values not saved in a Geom file?", toolkit::MessageIcon::kNone});
}

// DONE generates the model from the Geom file before the dialog closes; a
// failure is shown and the dialog stays open.
bool GenerateBeforeDone(ProgramRecords& r, Dialog& dialog) {
  // Appended to each error shown here, because the dialog stays open after a failure and Esc is
  // the way out without generating.
  const char* leave = "\nEsc closes Kelvara without generating the model.";
  // A Geom file name longer than 260 characters could not be stored in the Parameter set, so the
  // name there is not the user's and generation is refused before it starts.
  if (r.dialog.geom_name_too_long) {
    dialog.runtime().ShowMessage({"Message",
                                  std::string("the Geom file name is longer than 260 characters; choose a file "
                                              "with a shorter path") +
                                      leave,
                                  toolkit::MessageIcon::kError});
    return false;
  }
  // With no Geom file named, DONE closes without generating anything.
  if (r.ps.geom_file.IsBlank()) return true;
  // Generation runs on a copy, so the Parameter set and the values on screen stay as the user left
  // them, even when generation changes or fails part-way.
  ParameterSet generated = r.ps;
  const Status s = GenerateModel(generated, r.tables, GenerationReport(r));
  if (s.ok()) return true;
  dialog.runtime().ShowMessage({"Message", s.ToString() + leave, toolkit::MessageIcon::kError});
  return false;
}

}  // namespace

// Folders are collected in search order, and each image is taken from the first folder where it
// loads.
void LoadImages(ProgramRecords& r, toolkit::Runtime& runtime) {
  std::vector<fs::path> folders;
  // A blank start folder adds no candidate, so only the folders beside the executable are
  // searched.
  const std::string start(r.start_folder.Trimmed());
  // Folder names are the core's path text (UTF-8 on Windows), so a folder
  // such as "Prüfung Ω" is found whatever the system's code page.
  if (!start.empty()) folders.push_back(PathFromText(start) / "uir");
  const std::string beside = toolkit::Runtime::ExecutableFolder();
  if (!beside.empty()) {
    folders.push_back(PathFromText(beside) / "uir");
    folders.push_back(PathFromText(beside) / ".." / "share" / "kelvara" / "uir");
  }
  // A path that is not a regular file is skipped; the error_code overload keeps a missing folder
  // from throwing. An image that loads nowhere stays empty.
  auto load = [&](const char* file, toolkit::ImageKind kind) {
    for (const fs::path& folder : folders) {
      std::error_code ec;
      const fs::path path = folder / file;
      if (!fs::is_regular_file(path, ec)) continue;
      toolkit::Image image = runtime.LoadImageFile(TextOfPath(path), kind);
      if (!image.empty()) return image;
    }
    return toolkit::Image();
  };
  using toolkit::ImageKind;
  r.images.icon1 = load("Icon1.ico", ImageKind::kIcon);
  r.images.icon2 = load("Icon2.ico", ImageKind::kIcon);
  r.images.open = load("Open.ico", ImageKind::kIcon);
  r.images.inputfile1 = load("Inputfile1.ico", ImageKind::kIcon);
  r.images.notepad = load("Notepad.ico", ImageKind::kIcon);
  r.images.loadx = load("LoadX-1.bmp", ImageKind::kBitmap);
}

bool UseBuiltinImages() {
#if KELVARA_BUILTIN_IMAGES
  InitBuiltinImages();
  return true;
#else
  return false;
#endif
}

int RunKelvara(toolkit::Runtime& runtime, std::string_view edit_file) {
  ProgramRecords r;
  // A current folder that does not fit the path text is cleared, so LoadImages skips it.
  if (!r.start_folder.TryAssign(runtime.CurrentFolder())) r.start_folder.Clear();
  std::string error;
  // Without a GUI the run ends with status 1 before any image or dialog is made.
  if (!runtime.StartGui(&error)) {
    std::cerr << "kelvara: " << error << "\nWith a Geom file, 'kelvara GEOMFILE' works without a display.\n";
    return 1;
  }
  UseBuiltinImages();
  runtime.UseProgramIcon();
  LoadImages(r, runtime);
  Dialog dialog(runtime);
  RunMainDialog(r, dialog, edit_file);
  return 0;
}

void RunMainDialog(ProgramRecords& r, Dialog& dialog, std::string_view edit_file) {
  dialog.Initialise(MainDialogTemplate());

  // Each callback captures r by reference; r lives in RunKelvara until RunModal returns, so every
  // callback sees the same records.
  dialog.SetCallback(kMainDialog, [&r](Dialog& d, int id, int reason) { OnDialogEvent(r, d, id, reason); });
  dialog.SetCallback(kLoadButton, [&r](Dialog& d, int id, int reason) { LoadIntoDialog(r, d, id, reason); });
  for (int id : {kTitleEdit,     kNmEdit,          kLmEdit,         kUnitLengthEdit, kUnitAreaEdit,    kUnitForceEdit,
                 kFsEdit,        kFiEdit,          kHEdit,          kAreaUpperEdit,  kAreaBottomEdit,  kAreaHangerEdit,
                 kTypeUpperEdit, kTypeBottomEdit,  kTypeHangerEdit, kMaterialList,   kMassDensityEdit, kElasticityEdit,
                 kTensionEdit,   kCompressionEdit, kApplyButton,    kH0Edit}) {
    dialog.SetCallback(id, [&r](Dialog& d, int i, int reason) { OnFieldEdited(r, d, i, reason); });
  }
  for (int id : {kSelectGeomButton, kGeomFileEdit, kCreateGeomButton, kViewGeomButton, kSelectAnalysisButton,
                 kAnalysisFileEdit, kCreateAnalysisButton, kViewAnalysisButton, kPreviewButton}) {
    dialog.SetCallback(id, [&r](Dialog& d, int i, int reason) { OnButton(r, d, i, reason); });
  }
  // Every closing id first passes the discard question, and only DONE then generates; if the user
  // keeps the values, generation is never tried.
  dialog.SetCloseCheck([&r](Dialog& d, int id) {
    if (!MayDiscardValues(r, d)) return false;
    return id != kDoneButton || GenerateBeforeDone(r, d);
  });

  // The list gets three entries, labelled "1" to "3", for rows 1 to 3 of the material table.
  dialog.SetInteger(kMaterialList, kListedMaterials, Index::kEntryCount);
  for (int k = 1; k <= kListedMaterials; ++k) dialog.SetText(kMaterialList, std::to_string(k), k);
  // The title shown is the title saved.
  r.ps.title.Assign("My Problem");
  dialog.SetText(kTitleEdit, r.ps.title.Trimmed());
  MarkValuesSaved(r);
  // The buttons that show an image say in words what they do.
  const struct {
    int id;
    const char* words;
  } tips[] = {
      {kLoadButton, "Load an old Geom file"},
      {kSelectGeomButton, "Select a Geom file"},
      {kCreateGeomButton, "Create the Geom file"},
      {kViewGeomButton, "View the Geom file"},
      {kSelectAnalysisButton, "Select a VESTRA geometry file"},
      {kCreateAnalysisButton, "Create the VESTRA geometry file"},
      {kViewAnalysisButton, "View the VESTRA geometry file"},
      {kPreviewButton, "Preview the VESTRA geometry file"},
  };
  for (const auto& tip : tips) dialog.SetToolTip(tip.id, tip.words);
  // These buttons stay disabled until a file is known.
  for (int id : {kCreateGeomButton, kViewGeomButton, kSelectAnalysisButton, kCreateAnalysisButton, kViewAnalysisButton,
                 kPreviewButton}) {
    dialog.SetLogical(id, false, Index::kEnabled);
  }

  // The file is loaded before the dialog runs. On failure the message is shown and the start
  // values remain.
  if (!edit_file.empty()) LoadFileIntoDialog(r, dialog, edit_file);

  // RunModal returns only after the close check has allowed the close; its id is kept for the
  // caller.
  r.modal_result = dialog.RunModal();
  dialog.Release();
}

// A null report sends the node-count report to standard output.
std::ostream& GenerationReport(ProgramRecords& r) { return r.report != nullptr ? *r.report : std::cout; }

void MarkValuesSaved(ProgramRecords& r) { r.dialog.saved_values = GeomFileText(r.ps); }

// Values count as unsaved when a number field cannot be read, when the Geom file text of the
// Parameter set differs from the saved text, or when material rows are edited but not applied.
bool ValuesUnsaved(const ProgramRecords& r, Dialog& dialog) {
  return !UnreadableNumberFields(dialog).empty() || GeomFileText(r.ps) != r.dialog.saved_values ||
         MaterialValuesUnapplied(r, dialog);
}

void OnDialogEvent(ProgramRecords& r, Dialog& dialog, int id, int reason) {
  (void)id;
  // Only the initialise reason sets the images; every other event is ignored. Images that failed
  // to load are passed on empty.
  if (reason != toolkit::kInitialise) return;
  dialog.SetIcon(r.images.icon1);
  dialog.SetImage(kSelectGeomButton, r.images.open);
  dialog.SetImage(kSelectAnalysisButton, r.images.open);
  dialog.SetImage(kCreateGeomButton, r.images.inputfile1);
  dialog.SetImage(kCreateAnalysisButton, r.images.inputfile1);
  dialog.SetImage(kViewGeomButton, r.images.notepad);
  dialog.SetImage(kViewAnalysisButton, r.images.notepad);
  dialog.SetImage(kLoadButton, r.images.loadx);
  dialog.SetImage(kPreviewButton, r.images.icon2);
}

}  // namespace kelvara
