/*
 * Checks that the owner is looked up afresh on each call, following the panel as it appears and
 * goes.
 */
#include "settings_ui/win32/dialog_owner.h"

#include <gtest/gtest.h>

namespace {

TEST(SettingsDialogOwner, IsTheDisplayPropertiesWindowWhenOneIsOpen) {
  EXPECT_EQ(SettingsDialogOwner(), nullptr);
  // Created without WS_VISIBLE, so a hidden window must count too.
  HWND panel = CreateWindowExW(0, L"STATIC", L"Display Properties", WS_OVERLAPPED, 0, 0, 100, 80,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(SettingsDialogOwner(), panel);
  DestroyWindow(panel);
  EXPECT_EQ(SettingsDialogOwner(), nullptr);
}

}  // namespace
