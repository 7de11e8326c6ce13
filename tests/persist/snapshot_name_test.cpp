#include "persist/snapshot_name.h"

#include <gtest/gtest.h>

#include <set>

namespace {

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

}  // namespace

TEST(ChooseSnapshot, NamesAndCollisions) {
  struct Case {
    std::u16string prefix;
    int nextIndex;
    std::set<std::u16string> existing;
    std::u16string expected;
    int nextAfter;
  };
  const std::u16string dir = u"C:\\Pics";
  const Case cases[] = {
      {u"KM-", 1, {}, u"C:\\Pics\\KM-0001.jpg", 2},
      {u"KM-",
       1,
       {u"C:\\Pics\\KM-0001.jpg", u"C:\\Pics\\KM-0002.jpg"},
       u"C:\\Pics\\KM-0003.jpg",
       4},
      {u"KM-", 12345, {}, u"C:\\Pics\\KM-12345.jpg", 12346},
      {u"", 1, {}, u"C:\\Pics\\0001.jpg", 2},
      {u"KM-", 7, {u"C:\\Pics\\KM-0001.jpg"}, u"C:\\Pics\\KM-0007.jpg", 8},
      {u"Fractal ", 9999, {u"C:\\Pics\\Fractal 9999.jpg"}, u"C:\\Pics\\Fractal 10000.jpg", 10001},
      // A stored DWORD above the numbers (0xffffffff, 0x80000000) reads as
      // negative: the numbers start again, never "KM--001".
      {u"KM-", -1, {}, u"C:\\Pics\\KM-0001.jpg", 2},
      {u"KM-", -2147483647 - 1, {}, u"C:\\Pics\\KM-0001.jpg", 2},
      {u"KM-", 0, {}, u"C:\\Pics\\KM-0001.jpg", 2},
      // The last number is used, and the one after it is 1, not -2147483648.
      {u"KM-", 2147483647, {}, u"C:\\Pics\\KM-2147483647.jpg", 1},
      {u"KM-", 2147483646, {u"C:\\Pics\\KM-2147483646.jpg"}, u"C:\\Pics\\KM-2147483647.jpg", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "prefix '" << Narrow(c.prefix) << "' from " << c.nextIndex);
    const SnapshotChoice choice =
        ChooseSnapshot(dir, c.prefix, c.nextIndex,
                       [&](const std::u16string& p) { return c.existing.count(p) > 0; });
    EXPECT_EQ(Narrow(choice.jpegPath), Narrow(c.expected));
    EXPECT_EQ(choice.nextIndex, c.nextAfter);
  }
}

TEST(ChooseAutoSaveFolder, Rules) {
  const std::u16string cwd = u"C:\\work";
  const std::u16string pics = u"C:\\Users\\ann\\Pictures";
  struct Case {
    std::optional<std::u16string> stored;
    std::optional<std::u16string> pictures;
    std::u16string expected;
    bool store;
  };
  const Case cases[] = {
      {u"D:\\Shots", pics, u"D:\\Shots", false},
      {std::nullopt, pics, u"C:\\Users\\ann\\Pictures\\Kiv Mandelbrot", true},
      {std::u16string(255, u'x'), pics, u"C:\\Users\\ann\\Pictures\\Kiv Mandelbrot", true},
      {std::u16string(254, u'x'), pics, std::u16string(254, u'x'), false},
      {std::nullopt, std::nullopt, u"C:\\work", true},
      {std::nullopt, std::u16string(505, u'p'), std::u16string(505, u'p') + u"\\Kiv ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stored " << (c.stored ? c.stored->size() : 0)
                                    << " chars, pictures " << (c.pictures ? "found" : "missing"));
    const AutoSaveFolder f = ChooseAutoSaveFolder(c.stored, c.pictures, cwd);
    EXPECT_EQ(Narrow(f.path), Narrow(c.expected));
    EXPECT_EQ(f.store, c.store);
  }
}

TEST(FolderChain, EveryFolderBelowTheDrive) {
  const std::vector<std::u16string> chain =
      FolderChain(u"C:\\Users\\ann\\Pictures\\Kiv Mandelbrot");
  ASSERT_EQ(chain.size(), 4u);
  EXPECT_EQ(Narrow(chain[0]), "C:\\Users");
  EXPECT_EQ(Narrow(chain[2]), "C:\\Users\\ann\\Pictures");
  EXPECT_EQ(Narrow(chain[3]), "C:\\Users\\ann\\Pictures\\Kiv Mandelbrot");
  EXPECT_EQ(FolderChain(u"C:\\x").size(), 1u);
}

TEST(FolderOfFile, UpToTheLastBackslash) {
  EXPECT_EQ(Narrow(FolderOfFile(u"C:\\a\\b\\pic.jpg")), "C:\\a\\b");
  EXPECT_EQ(Narrow(FolderOfFile(u"pic.jpg")), "pic.jpg");
}
