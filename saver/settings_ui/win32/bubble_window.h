#pragma once
#include <windows.h>

// The bubble slider's window class. It answers the trackbar messages the
// settings dialog sends and reports to its parent as a trackbar does.
inline constexpr wchar_t kBubbleClassName[] = L"KivBubbleCtrl";
// lParam: the parent's painted background (a Gdiplus::Image*), drawn under
// the bubble.
inline constexpr UINT kBubbleSetBackground = WM_USER + 100;

bool RegisterBubbleClass(HINSTANCE instance);
void UnregisterBubbleClass(HINSTANCE instance);

// Puts a bubble slider in the place of the dialog's control `id`: the old
// control is hidden and gives its id up, the new one takes it, 4 pixels
// taller at each end. Returns the new window, or null.
HWND ReplaceWithBubble(HINSTANCE instance, HWND dialog, int id);
