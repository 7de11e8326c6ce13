// Temporary files of kivrender's writers: created new beside their final
// names, replaced together, cleaned up after processes that died.
#ifndef _WIN32

#include "staged_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/kivrender_cli.h"

namespace fs = std::filesystem;
using kivrender_cli::Slurp;
using kivrender_cli::Workspace;

namespace {

void Put(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// The id of a process that has ended.
int DeadProcessId() {
  const pid_t child = fork();
  // _exit skips the exit handlers and buffered output the child inherited from the test program.
  if (child == 0) _exit(0);
  // Until it is waited for, an ended child remains as a zombie and its id still counts as a
  // process.
  waitpid(child, nullptr, 0);
  return static_cast<int>(child);
}

}  // namespace

TEST(StagedFile, TheOldPairSurvivesAFailedCommit) {
  struct Case {
    const char* blocked;  // the final name that cannot be replaced
  };
  // Each name is blocked in turn, so the old pair must hold whether the first or the second
  // replacement is the one that fails.
  for (const Case& c : {Case{"a.png"}, Case{"a.kiv"}}) {
    SCOPED_TRACE(c.blocked);
    Workspace ws;
    Put(ws.Path("a.png"), "old picture");
    Put(ws.Path("a.kiv"), "old location");
    const StagedFile staged[] = {StageFile(ws.Path("a.png")), StageFile(ws.Path("a.kiv"))};
    Put(staged[0].temporaryPath, "new picture");
    Put(staged[1].temporaryPath, "new location");
    // A folder that is not empty cannot be replaced by a file.
    fs::remove(ws.Path(c.blocked));
    fs::create_directories(ws.Path(c.blocked) / "inside");
    EXPECT_FALSE(CommitStagedFiles(staged));
    const std::string other = std::string(c.blocked) == "a.png" ? "a.kiv" : "a.png";
    EXPECT_EQ(Slurp(ws.Path(other)), other == "a.png" ? "old picture" : "old location");
    // The exact list also shows that no temporary or backup is left behind after the failure.
    EXPECT_EQ(Sorted(ws.Files()), (std::vector<std::string>{"a.kiv", "a.png"}));
  }
}

TEST(StagedFile, ACommitReplacesBothAndLeavesNothingElse) {
  Workspace ws;
  Put(ws.Path("a.png"), "old picture");
  // a.kiv does not exist yet: a commit has to create a missing final file as well as replace an
  // old one.
  const StagedFile staged[] = {StageFile(ws.Path("a.png")), StageFile(ws.Path("a.kiv"))};
  Put(staged[0].temporaryPath, "new picture");
  Put(staged[1].temporaryPath, "new location");
  EXPECT_TRUE(CommitStagedFiles(staged));
  EXPECT_EQ(Slurp(ws.Path("a.png")), "new picture");
  EXPECT_EQ(Slurp(ws.Path("a.kiv")), "new location");
  EXPECT_EQ(Sorted(ws.Files()), (std::vector<std::string>{"a.kiv", "a.png"}));
}

TEST(StagedFile, APlantedLinkIsNeverWrittenThrough) {
  Workspace ws;
  fs::create_directory(ws.Path("in"));
  // StageFile runs in this process, so getpid() gives the prefix of its own temporary names.
  const std::string own = ".a.png.partial-" + std::to_string(getpid()) + "-";
  for (int n = 0; n < 3; ++n) {
    // The targets do not exist; opening such a link for writing the ordinary way would create
    // outside-n in the workspace, where the last check lists it.
    fs::create_symlink(ws.Path("outside-" + std::to_string(n)),
                       ws.Path("in") / (own + std::to_string(n)));
  }
  const StagedFile staged = StageFile(ws.Path("in") / "a.png");
  ASSERT_FALSE(staged.temporaryPath.empty());
  EXPECT_FALSE(fs::is_symlink(staged.temporaryPath));
  Put(staged.temporaryPath, "picture");
  DiscardStagedFile(staged);
  EXPECT_EQ(Sorted(ws.Files()), std::vector<std::string>{"in"});  // nothing outside
}

TEST(StagedFile, TemporariesOfDeadProcessesAreRemoved) {
  Workspace ws;
  const std::string dead = ".a.png.partial-" + std::to_string(DeadProcessId()) + "-0";
  // The parent process is still running, so this file may be in use and must stay. The b.png file
  // stays too, though its process is dead, because staging a.png cleans only leftovers of its own
  // name.
  const std::string alive = ".a.png.partial-" + std::to_string(getppid()) + "-0";
  const std::string otherName = ".b.png.partial-" + std::to_string(DeadProcessId()) + "-0";
  for (const std::string& name : {dead, alive, otherName}) Put(ws.Path(name), "stale");
  const StagedFile staged = StageFile(ws.Path("a.png"));
  DiscardStagedFile(staged);
  EXPECT_EQ(Sorted(ws.Files()), Sorted({alive, otherName}));
}

#endif  // _WIN32
