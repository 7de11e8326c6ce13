/*
 * Checks which paths CheckKivArgument accepts and what it says about the others. The first test
 * fills a scratch folder with usable and unusable entries, then runs a table of paths against it,
 * comparing either the file handed back or a part of the reason. The second takes a folder's
 * permissions away, and skips itself for a user whom permissions do not stop.
 */
#include "kiv_argument.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "persist/location_text.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// A location file as the saver writes it: FF FE, then UTF-16 little-endian.
std::string LocationFileBytes() {
  const Settings settings;
  const std::u16string text = FormatLocationText(settings);
  std::string bytes = "\xFF\xFE";
  for (const char16_t c : text) {
    // The low byte goes first, whatever the machine's own byte order: U+005B, the opening bracket,
    // becomes 5B 00.
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

}  // namespace

TEST(CheckKivArgument, UsableFilesAndTheReasonsForTheOthers) {
  ScratchFolder dir;
  const std::string good = LocationFileBytes();
  dir.Write("good.kiv", good);
  dir.Write("upper.PNG", "png bytes");
  dir.Write("upper.kiv", good);
  dir.Write("UPPER.KIV", good);
  dir.Write("utf8.kiv", "[Location]\r\nZoom=2\r\n");
  dir.Write("pic.png", "png bytes");
  // The length is given because the bytes hold a zero, at which a plain C string would end after
  // three of the 16.
  dir.Write("garbage.kiv", std::string("\x01\x9c\xfe\x00zz\x7f\xff garbage", 16));
  dir.Write("empty.kiv", "");
  dir.Write("big.kiv", "[Location]\r\n" + std::string(71 * 1024, ' '));
  // The mark and the two-byte units make an even length, so one more byte leaves half a unit at
  // the end.
  dir.Write("odd.kiv", good + "x");
  dir.Write("notes.txt", good);
  fs::create_directory(dir / "folder.kiv");
  // Opening a pipe that has no writer would block, and /dev/zero never ends, so both must be
  // refused by their type before anything is read.
  ASSERT_EQ(::mkfifo((dir / "fifo.kiv").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "zero.kiv");
  fs::create_symlink("loop.kiv", dir / "loop.kiv");
  // A path over 260 characters, to a usable file.
  fs::path deep = dir.Path();
  while (deep.string().size() < 270) deep /= std::string(40, 'd');
  // Each round added a slash and 40 letters, so the path passes 260 characters while each added
  // name stays well under the usual 255-byte limit.
  fs::create_directories(deep);
  std::ofstream(deep / "long.kiv", std::ios::binary) << good;

  struct Case {
    std::string argument;
    std::string file;   // the location file applied ("" when refused)
    std::string error;  // a part of the reason ("" when usable)
  };
  const std::string d = dir.Path().string() + "/";
  const Case cases[] = {
      {d + "good.kiv", d + "good.kiv", ""},
      {d + "upper.PNG", d + "upper.kiv", ""},
      {d + "UPPER.KIV", d + "UPPER.KIV", ""},
      {d + "utf8.kiv", d + "utf8.kiv", ""},
      {d + "missing.kiv", "", "no location file " + d + "missing.kiv"},
      {d + "pic.png", "", "no location file " + d + "pic.kiv"},
      {d + "loop.kiv", "", "Too many levels of symbolic links"},
      {d + "garbage.kiv", "", "has no [Location] section"},
      {d + "empty.kiv", "", "is empty"},
      {d + "big.kiv", "", "is too large"},
      {d + "folder.kiv", "", "is a folder"},
      {d + "fifo.kiv", "", "is not a regular file"},
      {d + "zero.kiv", "", "is not a regular file"},
      {"/dev/zero", "", "is neither a location file"},
      {d + "notes.txt", "", "is neither a location file"},
      {d + "odd.kiv", "", "odd length"},
      {(deep / "long.kiv").string(), "", "longer than 260 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    const KivArgument checked = CheckKivArgument(c.argument);
    if (c.error.empty()) {
      EXPECT_EQ(checked.error, "");
      EXPECT_EQ(checked.file.string(), c.file);
    } else {
      EXPECT_NE(checked.error.find(c.error), std::string::npos) << checked.error;
      EXPECT_EQ(checked.error.find('\n'), std::string::npos);
    }
  }
}

// A file in a folder the user may not search: its status cannot be read.
TEST(CheckKivArgument, AFolderThatCannotBeSearched) {
  ScratchFolder dir;
  fs::create_directory(dir / "locked");
  std::ofstream(dir / "locked" / "a.kiv", std::ios::binary) << LocationFileBytes();
  fs::permissions(dir / "locked", fs::perms::none);
  std::error_code error;
  const bool searchable = fs::exists(fs::status(dir / "locked" / "a.kiv", error));
  const KivArgument checked = CheckKivArgument((dir / "locked" / "a.kiv").string());
  // The permissions come back before the skip and the check: GTEST_SKIP returns at once, and a
  // locked folder could not be emptied afterwards.
  fs::permissions(dir / "locked", fs::perms::owner_all);
  if (searchable) GTEST_SKIP() << "this user searches any folder (root)";
  EXPECT_NE(checked.error.find("Permission denied"), std::string::npos) << checked.error;
}
