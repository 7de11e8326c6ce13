/*
 * Checks reading a file in one piece and replacing it in one piece, against real files in a
 * scratch folder. Reading reports one of four outcomes and takes a size limit. Replacing either
 * puts the new content in place or returns false with the old content intact, and the folder
 * listing shows that no temporary file stays behind.
 */
#include "persist/whole_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scratch_folder.h"

namespace {

// Gives outcomes a readable name in failure messages; "?" is reached only by a value outside the
// enumeration.
const char* Name(FileRead r) {
  switch (r) {
    case FileRead::Ok:
      return "Ok";
    case FileRead::Missing:
      return "Missing";
    case FileRead::TooLarge:
      return "TooLarge";
    case FileRead::Unreadable:
      return "Unreadable";
  }
  return "?";
}

TEST(ReadWholeFile, ReportsEachOutcome) {
  ScratchFolder folder;
  folder.Write("nine", "123456789");
  folder.Write("empty", "");
  std::filesystem::create_directory(folder / "folder");
  struct Case {
    const char* name;
    std::size_t limit;
    FileRead want;
    std::string bytes;
  };
  const Case cases[] = {
      {"nine", 10, FileRead::Ok, "123456789"},
      {"nine", 9, FileRead::TooLarge, ""},  // the limit is exclusive
      {"empty", 1, FileRead::Ok, ""},
      {"absent", 10, FileRead::Missing, ""},
      {"folder", 10, FileRead::Unreadable, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " with limit " + std::to_string(c.limit));
    // Starts non-empty to show that a successful read replaces the text instead of appending, and
    // that a failed one clears it.
    std::string bytes = "left over";
    const FileRead got = ReadWholeFile(folder / c.name, c.limit, bytes);
    EXPECT_STREQ(Name(got), Name(c.want));
    EXPECT_EQ(bytes, c.bytes);
  }
}

TEST(ReplaceWholeFile, CreatesAndReplacesLeavingNothingElse) {
  ScratchFolder folder;
  const auto path = folder / "settings.ini";
  ASSERT_TRUE(ReplaceWholeFile(path, "first"));
  EXPECT_EQ(ScratchFolder::Read(path), "first");
  ASSERT_TRUE(ReplaceWholeFile(path, std::string(100000, 'x')));
  EXPECT_EQ(ScratchFolder::Read(path), std::string(100000, 'x'));
  // Going from 100000 bytes to none shows that nothing of a longer old file survives a shorter
  // replacement.
  ASSERT_TRUE(ReplaceWholeFile(path, ""));
  EXPECT_EQ(ScratchFolder::Read(path), "");
  EXPECT_EQ(folder.Listing(), "settings.ini");
}

// A write that cannot land reports false and leaves what was there, with no
// temporary file beside it.
TEST(ReplaceWholeFile, FailureKeepsWhatWasThere) {
  ScratchFolder folder;
  // The name is taken by a folder with a file in it.
  std::filesystem::create_directory(folder / "taken");
  folder.Write("taken/inside", "kept");
  EXPECT_FALSE(ReplaceWholeFile(folder / "taken", "new"));
  EXPECT_EQ(ScratchFolder::Read(folder / "taken" / "inside"), "kept");
  // The folder does not exist.
  EXPECT_FALSE(ReplaceWholeFile(folder / "absent" / "file", "new"));
  // The missing parent folder must not be created as a side effect of the failed write.
  EXPECT_FALSE(std::filesystem::exists(folder / "absent"));
  EXPECT_EQ(folder.Listing(), "taken");
}

}  // namespace
