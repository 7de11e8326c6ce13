#include "app/monitor_copy.h"

#include <gtest/gtest.h>

TEST(MonitorCrop, KeepsTheMonitorsShape) {
  struct Case {
    int mw, mh, pw, ph;
    double unit;
    CropRect expected;
  };
  const Case cases[] = {
      // A 4:3 monitor beside a 16:9 picture: full height, a slice of columns.
      {1600, 1200, 1920, 1080, 0.0, {0, 0, 1440, 1080}},
      {1600, 1200, 1920, 1080, 0.5, {240, 0, 1440, 1080}},
      {1600, 1200, 1920, 1080, 0.999, {479, 0, 1440, 1080}},
      // A portrait monitor (wider when the picture is scaled to its height).
      {1080, 1920, 1920, 1080, 0.5, {656, 0, 607, 1080}},
      // An ultra-wide monitor: full width, a band of rows.
      {3440, 1440, 1920, 1080, 0.5, {0, 138, 1920, 803}},
      // The same shape: the whole picture.
      {1920, 1080, 1920, 1080, 0.7, {0, 0, 1920, 1080}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "monitor " << c.mw << "x" << c.mh << " picture " << c.pw
                                    << "x" << c.ph << " unit " << c.unit);
    EXPECT_EQ(MonitorCrop(c.mw, c.mh, c.pw, c.ph, c.unit), c.expected);
  }
}

TEST(CopyTurnFor, FourChoices) {
  EXPECT_EQ(CopyTurnFor(0), CopyTurn::Turn180);
  EXPECT_EQ(CopyTurnFor(5), CopyTurn::MirrorLeftRight);
  EXPECT_EQ(CopyTurnFor(32766), CopyTurn::MirrorTopBottom);
  EXPECT_EQ(CopyTurnFor(32767), CopyTurn::None);
}

TEST(MonitorDelays, Ranges) {
  EXPECT_EQ(MonitorFirstDelay(0), 2000);
  EXPECT_EQ(MonitorFirstDelay(32767), 2000 + 32767 % 2000);
  EXPECT_EQ(MonitorNewPictureDelay(9999), 33999);
  EXPECT_EQ(MonitorRepeatDelay(4000), 12000);
}

TEST(MonitorTable, SixteenAtMost) {
  MonitorTable table;
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(table.Add({i * 100, 0, i * 100 + 100, 100}), i < 16) << i;
  }
  EXPECT_EQ(table.count, 16);
  EXPECT_EQ(table.rects[15].left, 1500);
}
