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
// is stored at once (a number that reads whole as it is, other text through
// TextToInteger and TextToReal), material rows are stored by APPLY. CREATE,
// VESTRA Create and APPLY refuse, by name, a number field that does not read
// whole, so no model is written from a number the screen does not show.
// The values on screen and the files agree: VESTRA Create asks before it
// writes from a Geom file whose values differ from those on screen, CREATE
// asks before it leaves material values out that were typed and not
// applied, and closing asks before values not saved in a Geom file are lost. Buttons that need a file start disabled
// and are enabled as files become known; nothing disables them again.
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
#ifndef KELVARA_UI_MAIN_DIALOG_H_
#define KELVARA_UI_MAIN_DIALOG_H_

#include <array>
#include <iosfwd>
#include <string>
#include <string_view>

#include "model/model.h"
#include "toolkit/toolkit.h"
#include "ui/control_ids.h"

namespace kelvara {

// Template 101: the Main dialog, 72 controls.
const toolkit::DialogTemplate& MainDialogTemplate();

// The six button images, loaded once at start-up; empty when missing.
struct Images {
  toolkit::Image icon1;       // "Icon1.ico": the dialog's caption bar
  toolkit::Image icon2;       // "Icon2.ico": PREVIEW
  toolkit::Image open;        // "Open.ico": the two Select buttons
  toolkit::Image inputfile1;  // "Inputfile1.ico": the two CREATE buttons
  toolkit::Image notepad;     // "Notepad.ico": the two VIEW buttons
  toolkit::Image loadx;       // "LoadX-1.bmp": LOAD from Old FILE
};

// What the dialog keeps between callbacks.
struct DialogState {
  int selected_row = 0;                         // the material list entry last asked for; 0: none
  int shown_row = 0;                            // the material row the material edits last showed; 0: none
  bool material_typed = false;                  // the user edited a material edit since then
  std::array<FixedText<20>, 4> material_texts;  // texts of 1018 to 1021
  unsigned rows_applied = 0;                    // bit K-1: row K was applied or loaded from a file
  bool geom_name_too_long = false;              // 1036 holds more than 260 characters
  bool analysis_name_too_long = false;          // 1037 holds more than 260 characters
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
  int modal_result = 0;            // the id that closed the Main dialog
  std::ostream* report = nullptr;  // where generation's node-count report goes; nullptr: standard output
};

// Where generation's node-count report goes: *r.report, or standard output.
std::ostream& GenerationReport(ProgramRecords& r);

// Makes the built-in images (the truss schematic, bitmap 103, and the program
// icon) available to the toolkit. False when this build has none.
bool UseBuiltinImages();

// Shows the Main dialog, with edit_file loaded when it is not empty (see
// RunMainDialog). Returns the program's exit status: 0, or 1 when the dialog
// cannot be shown. The About text is the runtime's (Runtime::SetAboutText).
int RunKelvara(toolkit::Runtime& runtime, std::string_view edit_file);

// Loads the six images from start_folder/uir, else from the uir folder beside
// the executable, else from ../share/kelvara/uir beside it.
void LoadImages(ProgramRecords& r, toolkit::Runtime& runtime);

// Builds the Main dialog in `dialog`, runs it and releases it; leaves the id
// that closed it in r.modal_result. With edit_file, that Geom file is loaded
// first, as LOAD from Old FILE loads it (a failure is shown and the dialog
// opens with its start values). DONE first runs generation on the Geom file,
// when one is named, and keeps the dialog open if that fails.
void RunMainDialog(ProgramRecords& r, toolkit::Dialog& dialog, std::string_view edit_file = {});

// Remembers the Parameter set's values as saved (written to or loaded from a
// Geom file).
void MarkValuesSaved(ProgramRecords& r);

// True when closing would lose what is on screen: a number field that does
// not read whole, values other than those last written to or loaded from a
// Geom file, or material values typed and not applied.
bool ValuesUnsaved(const ProgramRecords& r, toolkit::Dialog& dialog);

// Loads the Geom file `path` into the Parameter set and the dialog, as LOAD
// from Old FILE does once a file is chosen. Returns false, after showing the
// fault in a message box, when it cannot be loaded; nothing changes then.
bool LoadFileIntoDialog(ProgramRecords& r, toolkit::Dialog& dialog, std::string_view path);

// The callbacks (OnFieldEdited is field_reading.h's).
void OnDialogEvent(ProgramRecords& r, toolkit::Dialog& dialog, int id, int reason);
void OnButton(ProgramRecords& r, toolkit::Dialog& dialog, int id, int reason);
void LoadIntoDialog(ProgramRecords& r, toolkit::Dialog& dialog, int id, int reason);

}  // namespace kelvara

#endif  // KELVARA_UI_MAIN_DIALOG_H_
