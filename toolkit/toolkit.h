// SPDX-License-Identifier: MIT
// Kelvara's dialog toolkit and window runtime.
//
// The dialog code in ui/ sees this header only, never Qt or Win32. It offers
// what a dialog-template toolkit offers: a dialog record built from a
// template (a table of controls placed in dialog units), one callback per
// control, set and get of integer, text and logical values, a modal run and a
// release; and a window runtime for the rest: the About text, the current
// folder, the command line, splitting a path, images, message boxes, the file
// chooser and running a program until it ends.
//
// Guarantees:
//  - A callback runs only for a change the user made: a click on a button, an
//    edit of an edit's text (typing, pasting, deleting), a new selection in a
//    list. A value set through this header never runs a callback.
//  - Callbacks run one at a time on the program's one thread, inside the
//    modal run. While a message box, the file chooser or a started program
//    is open, the dialog takes no input.
//  - A push button without a callback ends the modal run with its id. Enter
//    presses the default button (DONE, id 1); Esc and the window's close box
//    end the run with id 2. A close check, when set, may keep the dialog open.
//  - Tabbing into a list that has no selection selects its first entry, as a
//    user's selection (the callback runs), so the arrow keys go on from it.
//  - Texts cross this header as bytes: edits, labels, captions and messages
//    are UTF-8, so every character the user types arrives unchanged (what a
//    file can hold is the dialog code's decision, not the toolkit's, and a
//    file's text is shown by the dialog code as ShownText,
//    io/text_encoding.h, reads it); a byte that is not UTF-8 shows as
//    U+FFFD. Controls with the kPathText style and every path
//    use the encoding the core's file functions use (the local 8-bit file
//    name encoding on Linux, UTF-8 on Windows), so a path names the same file
//    on both sides.
//  - Message boxes, questions, the file chooser and program runs go through replaceable
//    handlers on the Runtime. The defaults show the system's real dialogs and start
//    the real program; tests set handlers that answer them.
//
// Two implementations: toolkit/qt/ (Qt 6 Widgets) and toolkit/win32/ (the
// Win32 API, native controls from an in-memory dialog template), on a shared
// half in toolkit/ (the callbacks, the command line, paths, the file
// chooser's handling of a choice, and the room labels get, label_layout.h).
//
// Errors: operations on an id the template does not hold do nothing (get
// operations return 0 or an empty text). Nothing here throws.
#ifndef KELVARA_TOOLKIT_TOOLKIT_H_
#define KELVARA_TOOLKIT_TOOLKIT_H_

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara::toolkit {

// ---------------------------------------------------------------- templates

enum class ControlKind {
  kEdit,               // single line, bordered, tab stop, scrolls horizontally
  kLabel,              // static text, left aligned, wraps at word boundaries
  kGroupBox,           // frame with a caption, no tab stop
  kPushButton,         // tab stop
  kDefaultPushButton,  // pressed by Enter
  kListBox,            // bordered, tab stop, vertical scroll bar when needed;
                       // entries keep the numbers (from 1) they were given
  kPicture,            // shows the bitmap resource whose number is its caption
};

// Styles, or-ed together.
enum ControlStyle : unsigned {
  kNoStyle = 0,
  kIconImage = 1u << 0,    // a button that shows an icon instead of its caption
  kBitmapImage = 1u << 1,  // a button that shows a bitmap instead of its caption
  kMultiline = 1u << 2,    // a button caption that may wrap
  kHidden = 1u << 3,       // never shown
  kPathText = 1u << 4,     // an edit whose text names a file
};

// One control. Position and size are in dialog units; a caption may hold one
// '\n', which shows it on two lines.
struct ControlTemplate {
  int place;  // place in the template: creation and tab order
  int id;     // -1 for controls that have no id of their own
  ControlKind kind;
  const char* caption;
  int x, y, width, height;
  unsigned styles;
};

// A dialog: caption, size in dialog units and the font the units come from.
// A font family that is not installed is replaced by a similar one.
struct DialogTemplate {
  int id;
  const char* caption;
  int width, height;
  const char* font_family;
  int font_points;
  std::span<const ControlTemplate> controls;
};

// ---------------------------------------------------------------- images

enum class ImageKind { kIcon, kBitmap };

// A loaded image; empty when the file was missing or unreadable. Copies share
// the image.
class Image {
 public:
  Image() = default;
  bool empty() const { return data_ == nullptr; }

  struct Data;
  explicit Image(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
  const Data* data() const { return data_.get(); }

 private:
  std::shared_ptr<const Data> data_;
};

// ---------------------------------------------------------------- handlers

enum class MessageIcon { kNone, kInformation, kWarning, kError };

// A message box with one OK button.
struct MessageRequest {
  std::string caption;
  std::string text;
  MessageIcon icon = MessageIcon::kNone;
};
using MessageHandler = std::function<void(const MessageRequest&)>;
// A question with Yes and No buttons (No is the default); true for Yes.
using QuestionHandler = std::function<bool(const MessageRequest&)>;
// The answer to a question with Yes, No and Cancel buttons.
enum class Answer { kYes, kNo, kCancel };
using ChoiceHandler = std::function<Answer(const MessageRequest&)>;

// One entry of the file chooser's type list: "Data Files (*.dat)", "*.dat".
// A pattern may list several globs separated by ';'.
struct FileFilter {
  std::string caption;
  std::string pattern;
};

struct FileRequest {
  std::string title;
  std::string initial_folder;  // may be empty or missing: the system decides
  std::vector<FileFilter> filters;
  int filter_index = 1;           // the filter shown first, from 1
  std::string file_name;          // the name shown at first
  std::string default_extension;  // without its dot
};

struct FileAnswer {
  bool chosen = false;
  std::string path;  // absolute when chosen
};
using FileHandler = std::function<FileAnswer(const FileRequest&)>;

struct ProgramRequest {
  std::string program;  // a path, or a bare name looked for in PATH
  std::vector<std::string> arguments;
};

struct ProgramResult {
  bool started = false;
  int exit_status = 0;   // when started
  bool crashed = false;  // when started: ended by a signal
  std::string error;     // why it did not start
};
using ProgramHandler = std::function<ProgramResult(const ProgramRequest&)>;

// ---------------------------------------------------------------- runtime

struct PathParts {
  std::string drive;      // empty where paths have no drive
  std::string folder;     // ends in the separator
  std::string name;       // without the extension
  std::string extension;  // with its dot, or empty
};

// The window runtime: one per program run, created first and destroyed last.
class Runtime {
 public:
  // argc and argv must outlive the Runtime.
  Runtime(int& argc, char** argv);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Makes the windowing system available (a no-op when it already is, as in
  // a program that made its own Qt application, and always on Windows).
  // Returns false, with the reason in *error, when there is no display to
  // show windows on.
  bool StartGui(std::string* error);

  // The About text, at most 512 characters (a longer one is cut). The dialog
  // shows it on F1 and from its context menu entry "About Kelvara".
  void SetAboutText(std::string_view text);
  const std::string& AboutText() const { return about_; }

  // The process's current folder, at most 260 characters; "" on failure.
  std::string CurrentFolder() const;

  // The command line. The count includes the program itself (argument 0).
  int ArgumentCount() const { return argc_; }
  std::string Argument(int n) const;

  // Drive, folder, name and extension of the path made absolute.
  static PathParts SplitPath(std::string_view path);

  // The folder of the running executable, "" when it cannot be told.
  static std::string ExecutableFolder();

  // The first of folders holding an executable file `name` (".exe" is added
  // on Windows), as a path; "" when none does.
  static std::string FindProgram(const std::vector<std::string>& folders, const std::string& name);

  // The program that opens a text file when the user names none: what it
  // is and, in a few words for messages, why it is the one.
  struct DefaultProgram {
    std::string program;
    std::string description;
  };
  static DefaultProgram DefaultEditor();

  // Loads an image file (needs StartGui). Empty when missing or unreadable.
  Image LoadImageFile(const std::string& path, ImageKind kind) const;

  // Shows the program icon of the built-in resources, when they hold one.
  void UseProgramIcon() const;

  // A message box; returns when the user has closed it.
  void ShowMessage(const MessageRequest& request);

  // A question box with Yes and No; true when the user answered Yes.
  bool AskQuestion(const MessageRequest& request);

  // A question box with Yes, No and Cancel. Yes is the default button; Esc
  // and the box's close box answer Cancel.
  Answer AskYesNoCancel(const MessageRequest& request);

  // The file chooser. When a file is chosen, the default extension is added
  // to a name that has none and names no existing file, a chosen file whose
  // folder does not exist is refused (in a message box captioned "Message"),
  // and the chosen file's folder becomes the current folder.
  FileAnswer ChooseFile(const FileRequest& request);

  // Starts program with exactly these arguments (no shell, no word
  // splitting) and waits until it ends; the dialog takes no input meanwhile.
  ProgramResult RunProgram(const ProgramRequest& request);

  // Replace the real dialogs and program start (tests). An empty handler
  // restores the real one.
  void SetMessageHandler(MessageHandler handler) { message_handler_ = std::move(handler); }
  void SetQuestionHandler(QuestionHandler handler) { question_handler_ = std::move(handler); }
  void SetChoiceHandler(ChoiceHandler handler) { choice_handler_ = std::move(handler); }
  void SetFileHandler(FileHandler handler) { file_handler_ = std::move(handler); }
  void SetProgramHandler(ProgramHandler handler) { program_handler_ = std::move(handler); }

  // True while a started program runs.
  bool Waiting() const { return waiting_ > 0; }

 private:
  int& argc_;
  char** argv_;
  std::string about_;
  MessageHandler message_handler_;
  QuestionHandler question_handler_;
  ChoiceHandler choice_handler_;
  FileHandler file_handler_;
  ProgramHandler program_handler_;
  int waiting_ = 0;
  struct Gui;
  std::unique_ptr<Gui> gui_;
};

// ---------------------------------------------------------------- dialog

class Dialog;

// Why a callback runs.
enum Reason : int {
  kInitialise = 0,  // the dialog itself (template id), once it is shown
  kClicked = 1,     // a push button
  kChanged = 2,     // an edit's text, changed by the user
  kSelected = 3,    // a list's selection, changed by the user
};

using Callback = std::function<void(Dialog& dialog, int id, int reason)>;

// Runs before the modal run ends with `id`; returning false keeps the dialog
// open.
using CloseCheck = std::function<bool(Dialog& dialog, int id)>;

// The index argument of the integer and logical operations.
enum class Index {
  kSelection,   // list: the number (from 1) of the selected entry, 0 for none
  kEntryCount,  // list: the number of entries
  kEnabled,     // any control: enabled or not
  kCaret,       // edit: where the caret is, as the bytes of its UTF-8 text before it
};

// The dialog record.
class Dialog {
 public:
  explicit Dialog(Runtime& runtime);
  ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Builds the dialog (hidden) from the template: every control at its place
  // in pixels from the dialog font's base units, labels widened or moved into
  // free space where their captions need it. Replaces an earlier dialog.
  void Initialise(const DialogTemplate& dialog_template);

  // Registers the routine for a control id, or for the template id (it then
  // runs with kInitialise once the dialog is shown, before the user acts).
  void SetCallback(int id, Callback callback);
  void SetCloseCheck(CloseCheck check) { close_check_ = std::move(check); }

  void SetInteger(int id, int value, Index index);
  int GetInteger(int id, Index index) const;

  // An edit's or a button's text; with entry k (from 1), a list entry's text.
  void SetText(int id, std::string_view text);
  void SetText(int id, std::string_view text, int entry);
  // The control's text cut or blank-padded to length characters.
  std::string GetText(int id, std::size_t length) const;
  // The control's whole text.
  std::string GetText(int id) const;

  void SetLogical(int id, bool value, Index index);
  bool GetLogical(int id, Index index) const;

  // The words shown when the pointer rests on a control (and read out by
  // screen readers), for buttons that show an image instead of a caption.
  void SetToolTip(int id, std::string_view text);

  // The small icon in the caption bar, and the image on a push button. An
  // empty image leaves the control as it is.
  void SetIcon(const Image& image);
  void SetImage(int id, const Image& image);

  // Shows the dialog centred on the screen and runs it until it ends;
  // returns the id that ended it.
  int RunModal();

  // Frees the controls and the window; the record can be initialised again.
  void Release();

  Runtime& runtime() { return runtime_; }

  // The toolkit's side, for toolkit/qt/toolkit_qt.h and
  // toolkit/win32/toolkit_win32.h.
  struct Window;
  Window* window() { return window_.get(); }
  // Frees a Window; defined by each system's half, where Window is complete.
  struct WindowDeleter {
    void operator()(Window* window) const;
  };

 private:
  // Runs the callback registered for id, if any.
  void Run(int id, int reason);
  bool HasCallback(int id) const;
  // False when the close check keeps the dialog open.
  bool MayClose(int id);
  // The About text in a message box (F1, the About entry).
  void ShowAbout();

  Runtime& runtime_;
  std::unique_ptr<Window, WindowDeleter> window_;
  std::map<int, Callback> callbacks_;
  CloseCheck close_check_;
  int template_id_ = 0;
};

}  // namespace kelvara::toolkit

#endif  // KELVARA_TOOLKIT_TOOLKIT_H_
