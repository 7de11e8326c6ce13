// The window's menu across full-screen toggles: each switch to windowed mode
// used to load a new menu and the switch back never destroyed the old one.
#include <gtest/gtest.h>

#include "app/win32/saver_shell.h"

namespace {

TEST(MainWindowMenu, FullScreenDestroysTheMenuAndWindowedKeepsOne) {
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 200, 150, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  HMENU menu = CreateMenu();
  AppendMenuW(menu, MF_STRING, 1, L"&File");
  ASSERT_TRUE(SetMenu(window, menu));
  // Already windowed with a menu: it keeps that menu rather than loading another.
  GoWindowed(window, GetModuleHandleW(nullptr));
  EXPECT_EQ(GetMenu(window), menu);
  GoFullScreen(window);
  EXPECT_EQ(GetMenu(window), nullptr);
  EXPECT_FALSE(IsMenu(menu));  // released, not left behind
  DestroyWindow(window);
}

}  // namespace
