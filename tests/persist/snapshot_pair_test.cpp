#include "persist/snapshot_name.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(SnapshotPair, FolderFromPicturesDirOrHome) {
#ifdef _WIN32
  GTEST_SKIP() << "the Linux saver's folder rule takes POSIX paths";
#endif
  struct Case {
    const char* pictures;
    const char* home;
    std::optional<std::filesystem::path> folder;
  };
  const Case cases[] = {
      {"/data/Bilder", "/home/u", "/data/Bilder/Kiv Mandelbrot"},
      {nullptr, "/home/u", "/home/u/Pictures/Kiv Mandelbrot"},
      {"", "/home/u", "/home/u/Pictures/Kiv Mandelbrot"},
      // A relative value would depend on where the program was started.
      {"Pictures", "/home/u", "/home/u/Pictures/Kiv Mandelbrot"},
      {nullptr, "relative", std::nullopt},
      {nullptr, nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pictures ? c.pictures : "(unset)") + " / " +
                 (c.home ? c.home : "(unset)"));
    EXPECT_EQ(SnapshotFolder(c.pictures, c.home), c.folder);
  }
}

TEST(SnapshotPair, FirstNumberWhoseNamesAreBothFree) {
  struct Case {
    std::set<std::string> existing;
    int nextIndex;
    std::u16string prefix;
    std::string picture;
    int nextToStore;
    std::string_view extension = ".png";
  };
  const Case cases[] = {
      {{}, 1, u"KM-", "/p/KM-0001.png", 2},
      {{"/p/KM-0001.png"}, 1, u"KM-", "/p/KM-0002.png", 3},
      // A location file alone also takes its number.
      {{"/p/KM-0001.kiv", "/p/KM-0002.png"}, 1, u"KM-", "/p/KM-0003.png", 4},
      {{}, 12345, u"KM-", "/p/KM-12345.png", 12346},
      {{}, 0, u"KM-", "/p/KM-0001.png", 2},
      {{}, -7, u"KM-", "/p/KM-0001.png", 2},
      // A stored prefix cannot lead out of the folder.
      {{}, 3, u"../x/", "/p/..x0003.png", 4},
      {{}, 1, u"", "/p/KM-0001.png", 2},
      {{}, 1, u"Shot ", "/p/Shot 0001.png", 2},
      // The Windows saver's pictures: a taken .jpg or a taken .kiv moves on.
      {{"/p/KM-0001.jpg"}, 1, u"KM-", "/p/KM-0002.jpg", 3, ".jpg"},
      {{"/p/KM-0002.kiv"}, 2, u"KM-", "/p/KM-0003.jpg", 4, ".jpg"},
      // A stored DWORD above the numbers (0xffffffff, 0x80000000) reads as
      // negative: the numbers start again, never "KM--001".
      {{}, -2147483647 - 1, u"KM-", "/p/KM-0001.jpg", 2, ".jpg"},
      // High numbers are names like any other; the last one is followed by 1,
      // never by -2147483648, and a taken last name goes on at 1.
      {{}, 2000000000, u"KM-", "/p/KM-2000000000.jpg", 2000000001, ".jpg"},
      {{}, 2147483647, u"KM-", "/p/KM-2147483647.jpg", 1, ".jpg"},
      {{"/p/KM-2147483646.jpg"}, 2147483646, u"KM-", "/p/KM-2147483647.jpg", 1, ".jpg"},
      {{"/p/KM-2147483647.kiv", "/p/KM-0001.jpg"}, 2147483647, u"KM-", "/p/KM-0002.jpg", 3, ".jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    const std::optional<SnapshotPair> pair = ChooseSnapshotPair(
        "/p", c.prefix, c.nextIndex, c.extension,
        [&](const std::filesystem::path& p) { return c.existing.count(p.generic_string()) > 0; });
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->picture.generic_string(), c.picture);
    std::filesystem::path kiv = pair->picture;
    kiv.replace_extension(".kiv");
    EXPECT_EQ(pair->location, kiv);
    EXPECT_EQ(pair->nextIndex, c.nextToStore);
  }
}

TEST(SnapshotPair, GivesUpWhenEveryNameIsTaken) {
  EXPECT_FALSE(ChooseSnapshotPair("/p", u"KM-", 1, ".png",
                                  [](const std::filesystem::path&) { return true; }));
}
