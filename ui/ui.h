// SPDX-License-Identifier: MIT
// Kelvara's dialog front end: the program's entry and its Main dialog.
//
// RunKelvara runs the dialog of `kelvara-dialog`, whose main routine
// (app/kelvara_dialog_main.cc) has answered every command line that needs no
// dialog as `kelvara` answers it. It shows the Main dialog, built from
// template 101 (MainDialogTemplate()), where the engineer describes the
// truss, writes the Geom file, writes the Analysis geometry file and opens
// either in a text editor or the preview program; with --edit GEOMFILE the
// dialog opens with that Geom file loaded.
//
// The callbacks (OnDialogEvent, OnFieldEdited, OnButton, LoadIntoDialog) take the
// program's records, the dialog record, the control id and the reason. They
// keep the Parameter set in step with the dialog: every user edit of a field
// is stored at once (numbers through TextToInteger and TextToReal), material
// rows are stored by APPLY. Buttons that need a file start disabled and are
// enabled as files become known; nothing disables them again.
//
// Errors never end the dialog. A check that fails, or a Geom file or Analysis
// geometry file that cannot be read or written, is reported in a message box
// (caption "Message", error icon, one OK button) naming the fault and the
// file; the dialog stays open with the user's values and the Parameter set is
// as it was before the failed step. The Analysis geometry file is generated
// from the Geom file on disk, on a copy of the Parameter set, so the values on
// screen and in the Parameter set stay the user's.
//
// Everything a run keeps lives in one ProgramRecords owned by RunKelvara and
// passed by reference; tests make fresh ones.
#ifndef KELVARA_UI_UI_H_
#define KELVARA_UI_UI_H_

#include <array>
#include <cstdint>
#include <iostream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "model/model.h"
#include "toolkit/toolkit.h"

namespace kelvara {

// Control ids of the Main dialog.
enum ControlId : int {
  kDoneButton = 1,
  kCancelButton = 2,
  kMainDialog = 101,  // the template, and the dialog's own callback
  kTitleEdit = 1001,
  kFsEdit = 1003,
  kFiEdit = 1004,
  kHEdit = 1005,
  kNmEdit = 1006,
  kLmEdit = 1007,
  kAreaUpperEdit = 1008,
  kAreaBottomEdit = 1009,
  kAreaHangerEdit = 1010,
  kUnitLengthEdit = 1011,
  kUnitAreaEdit = 1012,
  kUnitForceEdit = 1013,
  kTypeUpperEdit = 1014,
  kTypeBottomEdit = 1015,
  kTypeHangerEdit = 1016,
  kMaterialList = 1017,
  kMassDensityEdit = 1018,
  kElasticityEdit = 1019,
  kTensionEdit = 1020,
  kCompressionEdit = 1021,
  kApplyButton = 1022,
  kH0Edit = 1024,
  kLoadButton = 1025,
  kCreateGeomButton = 1026,
  kCreateAnalysisButton = 1027,
  kViewGeomButton = 1031,
  kViewAnalysisButton = 1032,
  kSelectGeomButton = 1033,
  kSelectAnalysisButton = 1034,
  kGeomFileEdit = 1036,
  kAnalysisFileEdit = 1037,
  kPreviewButton = 1038,
};

// The material list offers rows 1 to 3 of the material table.
inline constexpr int kListedMaterials = 3;

// Template 101: the Main dialog, 72 controls.
const platform::DialogTemplate& MainDialogTemplate();

// The six button images, loaded once at start-up; empty when missing.
struct Images {
  platform::Image icon1;       // "Icon1.ico": the dialog's caption bar
  platform::Image icon2;       // "Icon2.ico": PREVIEW
  platform::Image open;        // "Open.ico": the two Select buttons
  platform::Image inputfile1;  // "Inputfile1.ico": the two CREATE buttons
  platform::Image notepad;     // "Notepad.ico": the two VIEW buttons
  platform::Image loadx;       // "LoadX-1.bmp": LOAD from Old FILE
};

// What the dialog keeps between callbacks.
struct DialogState {
  int selected_row = 0;  // the material list entry last asked for; 0: none
  std::array<FixedText<20>, 4> material_texts;  // texts of 1018 to 1021
  unsigned rows_applied = 0;  // bit K-1: row K was applied or loaded from a file
  bool geom_name_too_long = false;      // 1036 holds more than 260 characters
  bool analysis_name_too_long = false;  // 1037 holds more than 260 characters
  // The Geom file text of the values last written to or loaded from a Geom
  // file (at start: of the start values); closing asks before other values
  // are lost.
  std::string saved_values;
};

// The records of one run of the program.
struct ProgramRecords {
  ParameterSet ps;
  ModelTables tables;
  PathText start_folder;  // the current folder at start-up
  Images images;
  DialogState dialog;
  int modal_result = 0;               // the id that closed the Main dialog
  std::ostream* report = &std::cout;  // where generation's node-count report goes
};

// Makes the built-in images (the truss schematic, bitmap 103, and the program
// icon) available to the toolkit. False when this build has none.
bool UseBuiltinImages();

// Shows the Main dialog, with edit_file loaded when it is not empty (see
// RunMainDialog). Returns the program's exit status: 0, or 1 when the dialog
// cannot be shown. The About text is the runtime's (Runtime::SetAboutText).
int RunKelvara(platform::Runtime& runtime, std::string_view edit_file);

// Loads the six images from start_folder/uir, else from the uir folder beside
// the executable, else from ../share/kelvara/uir beside it.
void LoadImages(ProgramRecords& r, platform::Runtime& runtime);

// Builds the Main dialog in `dialog`, runs it and releases it; leaves the id
// that closed it in r.modal_result. With edit_file, that Geom file is loaded
// first, as LOAD from Old FILE loads it (a failure is shown and the dialog
// opens with its start values). DONE first runs generation on the Geom file,
// when one is named, and keeps the dialog open if that fails.
void RunMainDialog(ProgramRecords& r, platform::Dialog& dialog, std::string_view edit_file = {});

// Remembers the Parameter set's values as saved (written to or loaded from a
// Geom file).
void MarkValuesSaved(ProgramRecords& r);

// Loads the Geom file `path` into the Parameter set and the dialog, as LOAD
// from Old FILE does once a file is chosen. Returns false, after showing the
// fault in a message box, when it cannot be loaded; nothing changes then.
bool LoadFileIntoDialog(ProgramRecords& r, platform::Dialog& dialog, std::string_view path);

// The callbacks.
void OnDialogEvent(ProgramRecords& r, platform::Dialog& dialog, int id, int reason);
void OnFieldEdited(ProgramRecords& r, platform::Dialog& dialog, int id, int reason);
void OnButton(ProgramRecords& r, platform::Dialog& dialog, int id, int reason);
void LoadIntoDialog(ProgramRecords& r, platform::Dialog& dialog, int id, int reason);

// Text to integer: leading white space, an optional sign, then the decimal
// digits up to the first other character; no digits give 0.
std::int32_t TextToInteger(std::string_view buffer);

// Text to real: leading white space, then the longest prefix made of an
// optional sign, digits with at most one decimal point (at least one digit)
// and an optional exponent (d, D, e or E, an optional sign, digits); an
// incomplete exponent is ignored, no such prefix gives 0. Computed in double
// precision and rounded once to single precision (a value too large for it
// becomes an infinity, which CREATE refuses). Independent of the locale.
float TextToReal(std::string_view buffer);

// Splits a command as a POSIX shell splits words: blanks separate words,
// single quotes keep everything, double quotes keep everything but a
// backslash before $ ` " \ or a line end, and a backslash elsewhere keeps
// the next character. Nothing else of the shell's (no variables, no globs).
// Returns false, with the reason in *error, for an unclosed quote or a
// closing backslash.
bool SplitCommandWords(std::string_view text, std::vector<std::string>* words, std::string* error);

// The file chooser's five filters, in order: 1 data files, 2 text files,
// 3 Fortran sources, 4 Geom files, 5 all files.
const std::vector<platform::FileFilter>& FileFilters();
inline constexpr int kDataFilesFilter = 1;
inline constexpr int kGeomFilesFilter = 4;

// Lets the user choose a file, starting in the Dat sub-folder of the current
// folder, with `filter` shown first; a name typed without an extension gets
// that filter's ("geo" for Geom files, "dat" for data files).
// Returns 1 and stores the chosen absolute path in file_name when a file was
// chosen; returns 0 and leaves file_name unchanged when the user cancelled or
// the path does not fit 260 characters (which is said in a message box).
int ChooseFile(platform::Runtime& runtime, PathText& file_name, int filter, std::string_view title);

// ChooseFile's call of the file chooser.
int ShowFileChooser(platform::Runtime& runtime, const std::string& initial_folder,
               const std::vector<platform::FileFilter>& filters, std::string_view title, int filter,
               std::string_view default_extension, PathText& file_name);

}  // namespace kelvara

#endif  // KELVARA_UI_UI_H_
