// The interactive view's messages on a real window: dropped files through a
// real HDROP (a drop cannot be posted from another process, so the end-to-end
// test cannot make one), the character keys and the menu's marks.
#include "app/win32/view_window.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/win32/saver_shell.h"
#include "persist/location_text.h"
#include "persist/undo_history.h"
#include "resources/resource_ids.h"
#include "support/scratch_folder.h"

namespace {

// An HDROP as the shell hands it over: DROPFILES, then the wide names, each
// ended by a NUL, and one more NUL.
HGLOBAL MakeDrop(const std::vector<std::wstring>& names) {
  std::size_t chars = 1;
  for (const std::wstring& n : names) chars += n.size() + 1;
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  auto* text = reinterpret_cast<wchar_t*>(drop + 1);
  for (const std::wstring& n : names) {
    std::memcpy(text, n.c_str(), (n.size() + 1) * sizeof(wchar_t));
    text += n.size() + 1;
  }
  *text = L'\0';
  GlobalUnlock(memory);
  return memory;
}

SaverShell& TestShell() {
  static SaverShell shell;
  return shell;
}

// The shell's main window for one test: a plain window, so that nothing but
// the view's own handling runs.
struct ShellWindow {
  ShellWindow() : shell(TestShell()) {
    shell.core.CreateView();
    window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    shell.main = window;
    shell.embedded = false;
    shell.core.undo = UndoHistory{};
  }
  ~ShellWindow() {
    shell.core.KillRefreshTimer();
    DestroyWindow(window);
    shell.main = nullptr;
  }
  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    LRESULT result = -1;
    handled = ViewMessage(shell, window, message, wParam, lParam, result);
    return result;
  }
  SaverShell& shell;
  HWND window = nullptr;
};

}  // namespace

TEST(ViewWindow, ADroppedPictureLoadsTheLocationFileBesideIt) {
  ScratchFolder folder;
  Settings stored;
  stored.location.AValue = 0.125;
  stored.location.BValue = -0.5;
  stored.location.Zoom = 0.004;
  stored.location.Function = 3;
  const std::filesystem::path kiv = folder / "SHOT.kiv";
  WriteLocationText(stored, &kiv, nullptr);

  ShellWindow w;
  FractalLocation start;  // values the location text keeps exactly
  start.Zoom = 0.25;
  w.shell.core.settings.location = start;
  bool handled = false;
  const std::wstring missing = (folder / "none.jpg").wstring();
  const std::wstring picture = (folder / "SHOT.BMP").wstring();
  w.Send(WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({missing, picture})), 0, handled);
  EXPECT_TRUE(handled);
  const FractalLocation& l = w.shell.core.settings.location;
  EXPECT_EQ(l.AValue, 0.125);
  EXPECT_EQ(l.BValue, -0.5);
  EXPECT_EQ(l.Zoom, 0.004);
  EXPECT_EQ(l.Function, 3);

  // The undo item is enabled now, and Undo takes the view back.
  HMENU menu = CreateMenu();
  AppendMenuW(menu, MF_STRING, IDM_UNDO, L"Undo");
  AppendMenuW(menu, MF_STRING, IDM_ANIMATE_PALETTE, L"Animate");
  w.Send(WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0, handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(GetMenuState(menu, IDM_UNDO, MF_BYCOMMAND) & MF_GRAYED, 0u);
  w.Send(WM_COMMAND, IDM_UNDO, 0, handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(w.shell.core.settings.location, start);
  w.Send(WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0, handled);
  EXPECT_NE(GetMenuState(menu, IDM_UNDO, MF_BYCOMMAND) & MF_GRAYED, 0u);

  // The animation command checks its item and runs timer 4 until switched off.
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "switched on" : "switched off");
    w.Send(WM_COMMAND, IDM_ANIMATE_PALETTE, 0, handled);
    w.Send(WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0, handled);
    EXPECT_EQ((GetMenuState(menu, IDM_ANIMATE_PALETTE, MF_BYCOMMAND) & MF_CHECKED) != 0, on);
  }
  DestroyMenu(menu);
}

TEST(ViewWindow, KeysAndTheFullScreenMouse) {
  ShellWindow w;
  bool handled = false;
  struct Case {
    UINT message;
    WPARAM wParam;
    bool viewTakesIt;
  };
  const Case cases[] = {
      {WM_CHAR, L'p', true},         {WM_CHAR, L'\b', true},
      {WM_CHAR, L'x', false},        {WM_CHAR, VK_ESCAPE, false},
      {WM_CHAR, VK_RETURN, false},   {WM_LBUTTONDOWN, MK_LBUTTON, false},
      {WM_MOUSEMOVE, 0, false},      {WM_MOUSEWHEEL, MAKEWPARAM(0, 120), false},
      {WM_COMMAND, IDM_EXIT, false}, {WM_TIMER, SaverCore::kRefreshTimer, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "message " << c.message << " wParam " << c.wParam);
    w.Send(c.message, c.wParam, MAKELPARAM(20, 30), handled);
    EXPECT_EQ(handled, c.viewTakesIt);
  }
}
