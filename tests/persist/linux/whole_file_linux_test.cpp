#include <gtest/gtest.h>

#include <string>

#include "persist/whole_file.h"
#include "support/scratch_folder.h"

namespace {

// The old file survives when the new bytes cannot even be staged: a name of
// 250 characters fits, but the temporary name beside it is longer than a
// file name may be, so the write fails before anything is replaced.
TEST(ReplaceWholeFileLinux, OldFileSurvivesAFailedWrite) {
  ScratchFolder folder;
  const std::string name(250, 'k');
  const auto path = folder.Write(name, "old contents");
  EXPECT_FALSE(ReplaceWholeFile(path, "new contents"));
  EXPECT_EQ(ScratchFolder::Read(path), "old contents");
  EXPECT_EQ(folder.Listing(), name);
}

}  // namespace
