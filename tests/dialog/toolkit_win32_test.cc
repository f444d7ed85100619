// SPDX-License-Identifier: MIT
// The Win32 toolkit's side of the Main dialog: texts at the toolkit's edge,
// template 101 as native controls in dialog units, captions that fit, tab
// order and the default button, images, and the program runner.
#include <windows.h>
#include <dlgs.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "dialog_fixture.h"
#include "platform/win32/display.h"
#include "toolkit/win32/toolkit_win32.h"

namespace kelvara::testing {
namespace {

using toolkit::ControlKind;
using toolkit::ControlTemplate;

using ToolkitWin32 = DialogTest;

RECT InDialog(HWND dialog, HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

bool Overlap(const RECT& a, const RECT& b) {
  RECT both;
  return IntersectRect(&both, &a, &b) != FALSE;
}

// Text as Kelvara holds it on Windows: UTF-8.
std::string InCodePage(const std::wstring& text) {
  char buffer[256] = {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, buffer, sizeof buffer, nullptr, nullptr);
  return std::string(buffer, n > 0 ? static_cast<std::size_t>(n - 1) : 0);
}

std::wstring Shown(HWND window) {
  wchar_t text[256] = {};
  return std::wstring(text, static_cast<std::size_t>(GetWindowTextW(window, text, 256)));
}

TEST_F(ToolkitWin32, PathsAndTextsCrossAsUtf8) {
  const std::wstring path = L"C:\\Users\\Zo\u00eb\\\u20ac truss.geo";  // the euro sign is no Latin-1
  const std::string path_bytes = InCodePage(path);
  Run([&] {
    dialog_.SetText(kGeomFileEdit, path_bytes);
    EXPECT_EQ(Shown(toolkit::ControlWindow(dialog_, kGeomFileEdit)), path);
    EXPECT_EQ(dialog_.GetText(kGeomFileEdit), path_bytes);
    dialog_.SetText(kTitleEdit, "Zo\xc3\xab");
    EXPECT_EQ(Shown(toolkit::ControlWindow(dialog_, kTitleEdit)), L"Zo\u00eb");
    Retype(kGeomFileEdit, "Zo\u00eb.geo");  // typed by the user
  });
  // A typed relative name is kept as the full path of the file meant.
  const std::string typed = InCodePage(L"\\Zo\u00eb.geo");
  const std::string kept(records_.ps.geom_file.Trimmed());
  ASSERT_GE(kept.size(), typed.size());
  EXPECT_EQ(kept.substr(kept.size() - typed.size()), typed) << kept;
}

// The real file chooser, answered the way a user answers it: a full path
// typed into its file name box, then Open. Runs from a thread timer, which
// the chooser's own modal loop dispatches.
struct ChooserAnswer {
  HWND main = nullptr;  // the Main dialog, not the chooser
  std::wstring typed;   // what goes into the file name box
  bool found = false;   // the chooser was seen and answered
  int waits = 0;
};
ChooserAnswer* chooser_answer = nullptr;

BOOL CALLBACK FindOtherWindow(HWND window, LPARAM found) {
  if (window == chooser_answer->main || !IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

void CALLBACK AnswerChooser(HWND, UINT, UINT_PTR timer, DWORD) {
  ChooserAnswer& answer = *chooser_answer;
  HWND chooser = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindOtherWindow, reinterpret_cast<LPARAM>(&chooser));
  if (chooser == nullptr) {
    if (++answer.waits > 200) KillTimer(nullptr, timer);  // 20 s: it never came
    return;
  }
  KillTimer(nullptr, timer);
  // The name box is a combo box (cmb13) or an edit (edt1), by system.
  for (int id : {cmb13, edt1}) {
    if (HWND box = GetDlgItem(chooser, id)) {
      SetWindowTextW(box, answer.typed.c_str());
      answer.found = true;
    }
  }
  if (answer.found) {
    PostMessageW(chooser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(chooser, IDOK)));
  } else {
    PostMessageW(chooser, WM_CLOSE, 0, 0);  // not the chooser: end the wait
  }
}

std::string Utf8Of(const std::wstring& text) {
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(std::max(n, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
  return bytes;
}

// The chooser hands back UTF-16; it must reach the Geom file field as the
// UTF-8 of those very characters (no conversion through a code page or byte
// by byte), and the chosen file's folder must become the current folder.
// The names hold characters of no single-byte code page.
TEST_F(ToolkitWin32, RealChooserHandsItsUnicodePathOverWhole) {
  const fs::path folder = folder_ / L"Zo\u00eb" / L"Br\u00fccke \u6865";
  fs::create_directories(folder);
  const fs::path file = folder / L"deck \u6865.geo";
  WriteFile(file, ReadFile(fs::path(KELVARA_EXAMPLES) / "deck.geo"));
  runtime_.SetFileHandler({});  // the real chooser
  ChooserAnswer answer;
  answer.typed = file.native();
  chooser_answer = &answer;
  Run([&] {
    answer.main = toolkit::DialogWindow(dialog_);
    SetTimer(nullptr, 0, 100, AnswerChooser);
    Click(kSelectGeomButton);
    EXPECT_EQ(Text(kGeomFileEdit), Utf8Of(file.native()));
    EXPECT_EQ(Shown(toolkit::ControlWindow(dialog_, kGeomFileEdit)), file.native());
  });
  chooser_answer = nullptr;
  ASSERT_TRUE(answer.found) << "no file chooser was seen";
  EXPECT_EQ(records_.ps.geom_file.Trimmed(), Utf8Of(file.native()));
  EXPECT_EQ(fs::current_path().native(), folder.native());
}

// The real question box with Yes, No and Cancel, answered from a thread
// timer as a user answers it: Enter (the default button, Yes), a click on
// No, or Esc.
struct QuestionAnswer {
  HWND main = nullptr;  // the Main dialog, not the box
  WPARAM key = 0;       // VK_RETURN or VK_ESCAPE, or 0 for a click on No
  bool three_buttons = false;
  int waits = 0;
};
QuestionAnswer* question_answer = nullptr;

BOOL CALLBACK FindQuestionBox(HWND window, LPARAM found) {
  if (window == question_answer->main || !IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

void CALLBACK AnswerQuestion(HWND, UINT, UINT_PTR timer, DWORD) {
  QuestionAnswer& answer = *question_answer;
  HWND box = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindQuestionBox, reinterpret_cast<LPARAM>(&box));
  if (box == nullptr) {
    if (++answer.waits > 200) KillTimer(nullptr, timer);  // 20 s: it never came
    return;
  }
  KillTimer(nullptr, timer);
  answer.three_buttons =
      GetDlgItem(box, IDYES) != nullptr && GetDlgItem(box, IDNO) != nullptr && GetDlgItem(box, IDCANCEL) != nullptr;
  if (answer.key != 0) {
    PostMessageW(box, WM_KEYDOWN, answer.key, 1);
    PostMessageW(box, WM_KEYUP, answer.key, 1 | (1u << 30) | (1u << 31));
  } else {
    SendMessageW(GetDlgItem(box, IDNO), BM_CLICK, 0, 0);
  }
}

TEST_F(ToolkitWin32, QuestionBoxOffersYesNoAndCancel) {
  runtime_.SetChoiceHandler({});  // the real box
  const struct {
    WPARAM key;
    toolkit::Answer answer;
  } cases[] = {{VK_RETURN, toolkit::Answer::kYes}, {0, toolkit::Answer::kNo}, {VK_ESCAPE, toolkit::Answer::kCancel}};
  Run([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.key);
      QuestionAnswer answer;
      answer.main = toolkit::DialogWindow(dialog_);
      answer.key = c.key;
      question_answer = &answer;
      SetTimer(nullptr, 0, 100, AnswerQuestion);
      EXPECT_EQ(runtime_.AskYesNoCancel({"Message", "Save them in it first?", toolkit::MessageIcon::kNone}), c.answer);
      question_answer = nullptr;
      EXPECT_TRUE(answer.three_buttons);
    }
  });
}

// At 100 % scaling the controls sit where the system's dialog manager puts
// them (at other scalings LayoutScalesWithTheDisplay compares with this).
// At any scaling every caption fits and no two controls overlap.
TEST_F(ToolkitWin32, LayoutInDialogUnitsWithCaptionsThatFit) {
  Run([&] {
    HWND d = toolkit::DialogWindow(dialog_);
    ASSERT_NE(d, nullptr);
    const bool unscaled = display::WindowDpi(d) == 96;
    RECT size = {0, 0, 330, 351};
    MapDialogRect(d, &size);
    RECT client;
    GetClientRect(d, &client);
    if (unscaled) {
      EXPECT_EQ(client.right, size.right);
      EXPECT_EQ(client.bottom, size.bottom);
    }
    ASSERT_GT(size.right, 330);  // dialog units are finer than pixels

    HDC dc = GetDC(d);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(d, WM_GETFONT, 0, 0)));
    std::vector<std::pair<int, RECT>> solid;  // every control but the group boxes
    for (const ControlTemplate& c : MainDialogTemplate().controls) {
      HWND h = toolkit::ControlAtPlace(dialog_, c.place);
      ASSERT_NE(h, nullptr) << c.place;
      EXPECT_EQ(GetDlgCtrlID(h), c.id) << c.place;  // the right window at each place
      // Position and size are converted each on its own, as the system's
      // dialog manager places controls.
      RECT want = {c.x, c.y, c.width, c.height};
      MapDialogRect(d, &want);
      want.right += want.left;
      want.bottom += want.top;
      const RECT got = InDialog(d, h);
      RECT inside;
      UnionRect(&inside, &client, &got);
      EXPECT_TRUE(EqualRect(&inside, &client)) << c.place;
      if (c.kind == ControlKind::kLabel) {
        // A label may only grow, into free room, so its whole caption shows.
        EXPECT_TRUE(Overlap(got, want)) << c.place;
        wchar_t text[128] = {};
        const int n = GetWindowTextW(h, text, 128);
        RECT need = {0, 0, got.right - got.left, 100000};
        DrawTextW(dc, text, n, &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        EXPECT_LE(need.right, got.right - got.left) << c.caption;
        EXPECT_LE(need.bottom, got.bottom - got.top) << c.caption;
      } else if (unscaled) {
        EXPECT_TRUE(EqualRect(&got, &want))
            << c.place << ": " << got.left << "," << got.top << " " << got.right << "," << got.bottom;
      }
      if (c.kind != ControlKind::kGroupBox && c.id != kCancelButton) solid.emplace_back(c.place, got);
    }
    SelectObject(dc, old);
    ReleaseDC(d, dc);
    for (const auto& [place, rect] : solid) {
      for (const auto& [other, other_rect] : solid) {
        if (place < other) {
          EXPECT_FALSE(Overlap(rect, other_rect)) << place << " covers " << other;
        }
      }
    }
  });
}

// On a scaled display (150 %: 144 DPI) every control is as much larger and
// as much farther from the dialog's corner as the display's scaling says,
// within a pixel, so the layout keeps its proportions. Compared across two
// runs of the tests (scripts/test-windows-dialog): at 96 DPI this writes
// the control rectangles to the file KELVARA_LAYOUT_AT_96 names; at any
// other DPI it compares with that file. Skipped without the variable.
TEST_F(ToolkitWin32, LayoutScalesWithTheDisplay) {
  const char* file = std::getenv("KELVARA_LAYOUT_AT_96");
  if (file == nullptr || *file == '\0') GTEST_SKIP() << "KELVARA_LAYOUT_AT_96 is not set";
  std::map<int, RECT> rects;  // by place; -1 is the client area
  std::set<int> labels;
  UINT dpi = 0;
  Run([&] {
    HWND d = toolkit::DialogWindow(dialog_);
    ASSERT_NE(d, nullptr);
    dpi = display::WindowDpi(d);
    GetClientRect(d, &rects[-1]);
    for (const ControlTemplate& c : MainDialogTemplate().controls) {
      rects[c.place] = InDialog(d, toolkit::ControlAtPlace(dialog_, c.place));
      if (c.kind == ControlKind::kLabel) labels.insert(c.place);
    }
  });
  if (dpi == 96) {
    std::ofstream out(file);
    for (const auto& [place, r] : rects) {
      out << place << ' ' << r.left << ' ' << r.top << ' ' << r.right << ' ' << r.bottom << '\n';
    }
    ASSERT_TRUE(out.good()) << file;
    return;
  }
  std::ifstream in(file);
  ASSERT_TRUE(in.good()) << file << ": run the tests at 96 DPI first";
  const double scale = dpi / 96.0;
  int place = 0;
  RECT r96{};
  std::size_t compared = 0;
  while (in >> place >> r96.left >> r96.top >> r96.right >> r96.bottom) {
    ++compared;
    SCOPED_TRACE("place " + std::to_string(place) + " at " + std::to_string(dpi) + " DPI");
    ASSERT_EQ(rects.count(place), 1u);
    const RECT& r = rects[place];
    EXPECT_LE(std::abs(r.top - r96.top * scale), 1.0) << r.top << " against " << r96.top;
    // A label may grow sideways and downward by what its caption needs in
    // the font at each DPI, which is not scaled exactly (that every caption
    // fits is LayoutInDialogUnitsWithCaptionsThatFit's concern).
    if (labels.count(place) != 0) continue;
    EXPECT_LE(std::abs(r.left - r96.left * scale), 1.0) << r.left << " against " << r96.left;
    EXPECT_LE(std::abs(r.right - r96.right * scale), 1.0) << r.right << " against " << r96.right;
    EXPECT_LE(std::abs(r.bottom - r96.bottom * scale), 1.0) << r.bottom << " against " << r96.bottom;
  }
  EXPECT_EQ(compared, rects.size());
}

// A label that had to grow keeps a clear gap to the control it names on its
// right: the template's gap, up to 4 dialog units, as on every system.
TEST_F(ToolkitWin32, GrownLabelsKeepTheirDistanceFromTheirEdits) {
  Run([&] {
    HWND d = toolkit::DialogWindow(dialog_);
    ASSERT_NE(d, nullptr);
    // Where the layout puts the template's rectangles, at any DPI.
    auto in_pixels = [&](int x, int y, int width, int height) {
      return toolkit::LayoutRect(dialog_, x, y, width, height);
    };
    const RECT four = in_pixels(0, 0, 4, 0);
    const auto& controls = MainDialogTemplate().controls;
    for (const ControlTemplate& label : controls) {
      if (label.kind != ControlKind::kLabel) continue;
      const RECT got = InDialog(d, toolkit::ControlAtPlace(dialog_, label.place));
      const RECT template_box = in_pixels(label.x, label.y, label.width, label.height);
      for (const ControlTemplate& o : controls) {
        if (o.kind == ControlKind::kGroupBox || (o.styles & toolkit::kHidden) != 0 || o.place == label.place) continue;
        const RECT other = in_pixels(o.x, o.y, o.width, o.height);
        if (other.left < template_box.right || other.bottom <= got.top || other.top >= got.bottom) continue;
        const LONG template_gap = other.left - template_box.right;
        EXPECT_GE(other.left - got.right, std::min(template_gap, four.right))
            << label.caption << " ends too close to control " << o.place;
      }
    }
  });
}

TEST_F(ToolkitWin32, TabOrderIsTemplateOrderWithDoneAsDefault) {
  Run([&] {
    HWND d = toolkit::DialogWindow(dialog_);
    std::vector<HWND> stops;  // controls with a tab stop, in template order
    for (const ControlTemplate& c : MainDialogTemplate().controls) {
      HWND h = toolkit::ControlAtPlace(dialog_, c.place);
      const bool stop = (GetWindowLongW(h, GWL_STYLE) & WS_TABSTOP) != 0;
      const bool wanted = c.kind == ControlKind::kEdit || c.kind == ControlKind::kListBox ||
                          c.kind == ControlKind::kPushButton || c.kind == ControlKind::kDefaultPushButton;
      EXPECT_EQ(stop, wanted) << c.place;
      if (stop) stops.push_back(h);
    }
    // Tab walks the enabled, visible ones in that order, round the dialog.
    std::vector<HWND> reachable;
    for (HWND h : stops) {
      if (IsWindowEnabled(h) && IsWindowVisible(h)) reachable.push_back(h);
    }
    ASSERT_GT(reachable.size(), 2u);
    for (std::size_t i = 0; i < reachable.size(); ++i) {
      EXPECT_EQ(GetNextDlgTabItem(d, reachable[i], FALSE), reachable[(i + 1) % reachable.size()]) << i;
    }
    EXPECT_EQ(GetFocus(), toolkit::ControlWindow(dialog_, kTitleEdit));
    EXPECT_TRUE(driver_.IsDefault(kDoneButton));
    EXPECT_FALSE(driver_.IsDefault(kApplyButton));
    EXPECT_FALSE(driver_.Visible(kCancelButton));
  });
}

TEST_F(ToolkitWin32, ButtonImagesComeFromTheStartFolder) {
  const std::vector<int> buttons = {kSelectGeomButton, kSelectAnalysisButton, kCreateGeomButton, kCreateAnalysisButton,
                                    kViewGeomButton,   kViewAnalysisButton,   kPreviewButton};
  // No images at all: the buttons are blank but work.
  answers_.push_back({});
  Run([&] {
    for (int id : buttons) {
      EXPECT_EQ(SendMessageW(toolkit::ControlWindow(dialog_, id), BM_GETIMAGE, IMAGE_ICON, 0), 0) << id;
    }
    Click(kSelectGeomButton);
  });
  EXPECT_EQ(requests_.size(), 1u);

  const fs::path uir = KELVARA_UIR;
  std::error_code ec;
  if (!fs::exists(uir / "Icon1.ico", ec)) GTEST_SKIP() << "this build has no rendered images";
  fs::copy(uir, folder_ / "uir", ec);
  ASSERT_FALSE(ec) << ec.message();
  LoadImages(records_, runtime_);
  Run([&] {
    for (int id : buttons) {
      HWND button = toolkit::ControlWindow(dialog_, id);
      auto icon = reinterpret_cast<HICON>(SendMessageW(button, BM_GETIMAGE, IMAGE_ICON, 0));
      ASSERT_NE(icon, nullptr) << id;
      ICONINFO info{};
      ASSERT_TRUE(GetIconInfo(icon, &info));
      BITMAP bitmap{};
      GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
      if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
      if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
      RECT room;
      GetClientRect(button, &room);
      EXPECT_GE(bitmap.bmWidth, 16) << id;
      EXPECT_LE(bitmap.bmWidth, room.right) << id;
      EXPECT_LE(bitmap.bmWidth, room.bottom) << id;
    }
    EXPECT_NE(SendMessageW(toolkit::ControlWindow(dialog_, kLoadButton), BM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    EXPECT_NE(SendMessageW(toolkit::DialogWindow(dialog_), WM_GETICON, ICON_SMALL, 0), 0);
    EXPECT_EQ(dialog_.GetText(kLoadButton), "LOAD from\nOld FILE");  // images keep their captions
  });
}

TEST_F(ToolkitWin32, PictureShowsTheTrussSchematic) {
#if KELVARA_BUILTIN_IMAGES
  const bool built_in = true;
#else
  const bool built_in = false;
#endif
  Run([&] {
    HWND picture = toolkit::ControlAtPlace(dialog_, 57);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0) != 0, built_in);
  });
}

TEST_F(ToolkitWin32, StartedProgramsRunWithoutAShellWhileTheDialogWaits) {
  runtime_.SetProgramHandler({});  // the real runner
  bool waiting = false;
  bool enabled_while_waiting = true;
  toolkit::ProgramResult waited;
  toolkit::ProgramResult echoed;
  toolkit::ProgramResult missing;
  const std::vector<std::string> arguments = {"a b", "", "quote\"d", "back\\slash\\", "C:\\Dat\\x y\\", "last"};
  Run([&] {
    HWND d = toolkit::DialogWindow(dialog_);
    driver_.RunWhenShown([&] {  // runs in the wait's message loop
      waiting = runtime_.Waiting();
      enabled_while_waiting = IsWindowEnabled(d) != FALSE;
      if (waiting) driver_.CloseBox();  // ignored while the program runs
    });
    waited = runtime_.RunProgram({"cmd.exe", {"/c", "ping -n 2 127.0.0.1 >NUL & exit 3"}});
    EXPECT_TRUE(Showing());
    EXPECT_TRUE(IsWindowEnabled(d));
    EXPECT_FALSE(Enabled(kCreateGeomButton));  // still disabled as before

    // Each argument arrives as it was given, blanks, quotes and backslashes
    // included: the test program writes what it got.
    std::vector<std::string> line = {"--write-arguments", (folder_ / "arguments.txt").string()};
    line.insert(line.end(), arguments.begin(), arguments.end());
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    echoed = runtime_.RunProgram({self, line});

    missing = runtime_.RunProgram({"kelvara-no-such-program", {"a b"}});
  });
  EXPECT_TRUE(waiting);
  EXPECT_FALSE(enabled_while_waiting);
  EXPECT_TRUE(waited.started);
  EXPECT_FALSE(waited.crashed);
  EXPECT_EQ(waited.exit_status, 3);
  EXPECT_TRUE(echoed.started);
  EXPECT_EQ(echoed.exit_status, 0);
  std::string expected;
  for (const std::string& a : arguments) expected += a + "\n";
  EXPECT_EQ(ReadFile(folder_ / "arguments.txt"), expected);
  EXPECT_FALSE(missing.started);
  EXPECT_FALSE(missing.error.empty());
}

}  // namespace
}  // namespace kelvara::testing
