/*
 * Matches on the exact window title alone, whatever the window's class.
 */
#include "settings_ui/win32/dialog_owner.h"

HWND SettingsDialogOwner() { return FindWindowW(nullptr, L"Display Properties"); }
