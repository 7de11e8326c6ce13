/*
 * Checks the path rules for auto-saved pictures on plain UTF-16 strings, touching no disk: which
 * folder is chosen, which folders lie on the way to it, and which folder a file path names.
 */
#include "persist/snapshot_name.h"

#include <gtest/gtest.h>

namespace {

// Cuts each UTF-16 unit to one char, so a comparison is exact only for ASCII text like the paths
// here.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

}  // namespace

TEST(ChooseAutoSaveFolder, Rules) {
  const std::u16string cwd = u"C:\\work";
  const std::u16string pics = u"C:\\Users\\ann\\Pictures";
  struct Case {
    std::optional<std::u16string> stored;
    std::optional<std::u16string> pictures;
    std::u16string expected;
    // True in each case where the stored folder was not used.
    bool store;
  };
  // A stored path of 254 characters is kept, one of 255 is replaced. The last case ends at 510
  // characters: 505 plus the five of "\Kiv ".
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
  // Parents come before children, and "C:" itself is no entry.
  ASSERT_EQ(chain.size(), 4u);
  EXPECT_EQ(Narrow(chain[0]), "C:\\Users");
  EXPECT_EQ(Narrow(chain[2]), "C:\\Users\\ann\\Pictures");
  EXPECT_EQ(Narrow(chain[3]), "C:\\Users\\ann\\Pictures\\Kiv Mandelbrot");
  EXPECT_EQ(FolderChain(u"C:\\x").size(), 1u);
}

TEST(FolderOfFile, UpToTheLastBackslash) {
  EXPECT_EQ(Narrow(FolderOfFile(u"C:\\a\\b\\pic.jpg")), "C:\\a\\b");
  // Without a backslash the whole name comes back, not an empty string.
  EXPECT_EQ(Narrow(FolderOfFile(u"pic.jpg")), "pic.jpg");
}
