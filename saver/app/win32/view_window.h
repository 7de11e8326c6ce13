#pragma once
#include <windows.h>

#include "app/interactive_view.h"

class SaverShell;

// Hands the view the messages it owns: the character keys, the mouse in
// embedded views, the wheel, dropped files, its commands, timers 2 and 4 and
// the menu's check marks. False when the message is not the view's (it then
// goes on through the window procedure and, for input, to the saver input
// rule).
bool ViewMessage(SaverShell& shell, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                 LRESULT& result);

// Draws what the view lays over the picture: the palette strip while the
// mouse rests on it, the iteration histogram.
void PaintViewOverlays(SaverShell& shell, HDC dc);
