/*
 * Checks the undo history, a stack of settings kept as text in 256 slots, where newest is the
 * index of the top entry and -1 means empty.
 */
#include "persist/undo_history.h"

#include <gtest/gtest.h>

TEST(UndoHistory, SkipsIdenticalPushesAndDropsTheOldest) {
  UndoHistory history;
  Settings s;
  EXPECT_FALSE(CanUndo(history));
  PushUndo(history, s);
  PushUndo(history, s);
  EXPECT_EQ(history.newest, 0);
  // The first push filled slot 0, so these 255 distinct ones fill slots 1 to 255. One more shifts
  // the entries down, and Limit=1001 moves from slot 1 to slot 0.
  for (int i = 1; i < 256; ++i) {
    s.location.Limit = 1000 + i;
    PushUndo(history, s);
  }
  EXPECT_EQ(history.newest, 255);
  EXPECT_TRUE(history.slots[0].find(u"Limit=128\r\n") != std::u16string::npos);
  s.location.Limit = 5000;
  PushUndo(history, s);  // the 257th
  EXPECT_EQ(history.newest, 255);
  EXPECT_TRUE(history.slots[0].find(u"Limit=1001\r\n") != std::u16string::npos);
  EXPECT_TRUE(history.slots[255].find(u"Limit=5000\r\n") != std::u16string::npos);
}

TEST(UndoHistory, PopRestoresAndDropForgets) {
  struct Colouring : ColouringReset {
    int rebuilds = 0;
    void ResetColouring() override { ++rebuilds; }
  } palette;
  UndoHistory history;
  Settings s;
  s.location.AValue = 0.5;
  PushUndo(history, s);
  s.location.AValue = 0.25;
  PushUndo(history, s);
  s.location.AValue = 0.125;
  PushUndo(history, s);
  DropNewestUndo(history);
  EXPECT_EQ(history.newest, 1);
  EXPECT_TRUE(history.slots[2].empty());
  // This value is never pushed, so the pop must overwrite it with 0.25, the top entry once 0.125
  // was dropped.
  s.location.AValue = 9;
  EXPECT_TRUE(PopUndo(history, s, &palette));
  EXPECT_EQ(s.location.AValue, 0.25);
  EXPECT_EQ(palette.rebuilds, 1);
  EXPECT_TRUE(PopUndo(history, s, &palette));
  EXPECT_EQ(s.location.AValue, 0.5);
  EXPECT_FALSE(CanUndo(history));
  EXPECT_FALSE(PopUndo(history, s, &palette));
  DropNewestUndo(history);
  EXPECT_EQ(history.newest, -1);
}
