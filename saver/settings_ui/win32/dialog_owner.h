#pragma once
#include <windows.h>

// The window the settings dialog belongs to: the display control panel's
// "Display Properties" window when one is open, else none.
HWND SettingsDialogOwner();
