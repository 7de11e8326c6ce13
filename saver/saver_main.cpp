// Entry of KivMandelbrot64.scr: the screen-saver host starts it with "/s",
// "/p HWND" or "/c"; everything else is the shell's. The entry sits above
// every layer, so it is where the shell meets the settings dialog above it.
#include <windows.h>

#include "app/win32/saver_shell.h"
#include "resources/resource_ids.h"
#include "settings_ui/win32/bubble_window.h"
#include "settings_ui/win32/dialog_owner.h"
#include "settings_ui/win32/settings_dialog.h"

namespace {

class SettingsDialogUi final : public SettingsUi {
 public:
  bool RegisterClasses(HINSTANCE instance) override { return RegisterBubbleClass(instance); }
  void UnregisterClasses(HINSTANCE instance) override { UnregisterBubbleClass(instance); }
  void Run(HINSTANCE instance, SaverShell& shell) override {
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_SETTINGS), SettingsDialogOwner(),
                    SettingsDialogProc,
                    reinterpret_cast<LPARAM>(&shell));
  }
};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  static SettingsDialogUi dialog;
  // One shell for the process; its windows find it through their user data.
  static SaverShell shell;
  shell.instance = instance;
  shell.settingsUi = &dialog;
  return shell.Run();
}
