/*
 * Checks which location file a dropped file name leads to: a .kiv name stands for itself, a .jpg
 * or .bmp name for its .kiv sibling, and other names for nothing.
 */
#include "app/dropped_file.h"

#include <gtest/gtest.h>

#include <string>

TEST(DroppedFile, LocationFileForEachName) {
  struct Case {
    std::u16string name;
    std::optional<std::u16string> kiv;
  };
  const Case cases[] = {
      {u"C:\\Pics\\KM-0001.kiv", u"C:\\Pics\\KM-0001.kiv"},
      {u"C:\\Pics\\KM-0001.KIV", u"C:\\Pics\\KM-0001.KIV"},
      {u"C:\\Pics\\KM-0001.jpg", u"C:\\Pics\\KM-0001.kiv"},
      {u"C:\\Pics\\SNAP.BMP", u"C:\\Pics\\SNAP.kiv"},
      {u"C:\\Pics\\snap.Jpg", u"C:\\Pics\\snap.kiv"},
      {u"C:\\Pics\\a.b.bmp", u"C:\\Pics\\a.b.kiv"},
      {u"C:\\Pics\\photo.png", std::nullopt},
      {u"C:\\Pics\\photo.jpeg", std::nullopt},
      {u"C:\\Pics\\bmp", std::nullopt},
      {u"kiv", std::nullopt},
      {u"", std::nullopt},
  };
  for (const Case& c : cases) {
    // Narrowing each character is enough for this failure label, as the names in the table are
    // plain ASCII.
    SCOPED_TRACE(testing::Message() << std::string(c.name.begin(), c.name.end()));
    EXPECT_EQ(LocationFileForDrop(c.name), c.kiv);
  }
}

TEST(DroppedFile, LongNamesAreCutBeforeTheExtensionIsRead) {
  // With 8 characters to spare, the 6 of \a.BMP end 2 short of the limit, while the 11 of
  // \abcdef.kiv run 3 past it.
  const std::u16string folder(kDropNameLimit - 8, u'x');
  // Ends within the limit: read normally.
  EXPECT_EQ(LocationFileForDrop(folder + u"\\a.BMP"), folder + u"\\a.kiv");
  // The extension lies beyond the limit: the cut name has none.
  EXPECT_EQ(LocationFileForDrop(folder + u"\\abcdef.kiv"), std::nullopt);
}
