/*
 * Checks the parsing of /proc/stat text into idle, kernel and user times, first with stored
 * samples and broken text, then with the running system. Kernel time includes idle time.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/system_cpu_times.h"

namespace {
// A file that cannot be opened yields an empty string, which then fails the parse check.
std::string Fixture(const char* name) {
  std::ifstream file(std::string(KIV_TEST_FIXTURES) + "/" + name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}
}  // namespace

TEST(ProcStat, FixtureFiles) {
  struct Case {
    const char* file;
    SystemCpuTimes expected;
  };
  // Fields are idle, kernel, user. Idle adds iowait: 16250 + 520 = 16770; user adds nice: 4705 +
  // 150 = 4855.
  const Case cases[] = {
      // user 4705 nice 150 system 1120 idle 16250 iowait 520 irq 0 softirq 30 steal 7
      {"proc_stat_2cpu.txt", {16770, 1120 + 0 + 30 + 7 + 16770, 4855}},
      // 128 processors; the totals are beyond 32 bits.
      {"proc_stat_128cpu.txt",
       {98765432101ull + 1234567ull,
        2345678901ull + 1111ull + 22222ull + 0 + 98765432101ull + 1234567ull,
        12345678901ull + 54321ull}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto parsed = ParseProcStat(Fixture(c.file));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->idle, c.expected.idle);
    EXPECT_EQ(parsed->kernel, c.expected.kernel);
    EXPECT_EQ(parsed->user, c.expected.user);
  }
}

TEST(ProcStat, MalformedText) {
  struct Case {
    const char* name;
    std::string text;
    bool parsed;
  };
  // The summary line needs at least four numbers; per-processor lines do not replace it.
  const Case cases[] = {
      {"empty", "", false},
      {"only per-processor lines", "cpu0 1 2 3 4 5\ncpu1 1 2 3 4 5\n", false},
      {"three numbers", "cpu  1 2 3\n", false},
      {"old kernel: four numbers", "cpu  10 0 5 85\n", true},
      {"no newline at the end", "cpu  10 0 5 85 1 2 3 4 0 0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseProcStat(c.text).has_value(), c.parsed);
  }
}

TEST(ProcStat, ThisMachine) {
  SystemCpuTimes t;
  ASSERT_TRUE(ReadSystemCpuTimes(t));
  // Kernel time below idle time would mean idle had been left out.
  EXPECT_GE(t.kernel, t.idle);
  EXPECT_GT(t.kernel + t.user, 0u);
}
