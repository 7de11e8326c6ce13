#pragma once
#include <windows.h>

// The settings dialog of a configuration run (resource IDD_SETTINGS): every
// control acts on the running settings at once, and a live preview of the
// slideshow runs in its right half on a thread of its own. Its result is not
// used: the settings are stored when the run ends, so Cancel keeps what was
// applied live.
INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Opens one of the maker's web pages (0 home, 1 updates, 3 help) in the
// browser; the site is the stored web-site setting.
void OpenWebPage(int page);
