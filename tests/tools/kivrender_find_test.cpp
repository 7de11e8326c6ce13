// kivrender --find through its command line: the search's printed location,
// its reproducibility, the Julia variant and the usage errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "find_option.h"

#ifdef KIVRENDER_PATH
#include "kivrender_cli.h"

using namespace kivrender_cli;

namespace {
// The text of a UTF-16 location file, narrowed.
std::string KivText(const std::filesystem::path& p) {
  const std::string bytes = Slurp(p);
  std::string text;
  // Keeps the low byte of each unit after the two-byte mark. A missing file reads as empty and
  // gives an empty text, so the searches in it fail.
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) text += bytes[i];
  return text;
}
}  // namespace

TEST(KivrenderFind, SameSeedSameLocationAndItsFile) {
  Workspace ws;
  const Outcome a = ws.Kivrender("--find --seed 7 --size 96x54 --threads 1 --out a.png");
  ASSERT_EQ(a.exitCode, 0) << a.err;
  ASSERT_EQ(a.out.rfind("found corner ", 0), 0u) << a.out;
  // Without --function the search must report function 0.
  EXPECT_NE(a.out.find(" function 0\n"), std::string::npos) << a.out;
  const Outcome b = ws.Kivrender("--find --seed 7 --size 96x54 --threads 1 --out b.png");
  ASSERT_EQ(b.exitCode, 0) << b.err;
  // Only the first line, the location found, is compared: the two runs write to different names,
  // which later output may mention.
  EXPECT_EQ(a.out.substr(0, a.out.find('\n')), b.out.substr(0, b.out.find('\n')));
  EXPECT_EQ(Bytes(ws.Path("a.png")), Bytes(ws.Path("b.png")));
  EXPECT_NE(KivText(ws.Path("a.kiv")).find("Julia=0"), std::string::npos);

  const Outcome quiet =
      ws.Kivrender("--find --seed 7 --size 96x54 --threads 1 --quiet --out q.png");
  EXPECT_EQ(quiet.exitCode, 0);
  EXPECT_EQ(quiet.out, "");
}

TEST(KivrenderFind, JuliaAndFunction) {
  Workspace ws;
  const Outcome j =
      ws.Kivrender("--find --function 2 --julia --seed 3 --size 96x54 --threads 1 --out j.bmp");
  ASSERT_EQ(j.exitCode, 0) << j.err;
  // The choice is checked twice, in the printed result and in the saved file, so an option that
  // reaches only one of them fails.
  EXPECT_NE(j.out.find(" function 2\n"), std::string::npos) << j.out;
  EXPECT_NE(j.out.find("julia constant "), std::string::npos) << j.out;
  const std::string kiv = KivText(ws.Path("j.kiv"));
  EXPECT_NE(kiv.find("Julia=1"), std::string::npos) << kiv;
  EXPECT_NE(kiv.find("Function=2"), std::string::npos) << kiv;
}

TEST(KivrenderFind, UsageErrors) {
  struct Case {
    const char* args;
    const char* message;
  };
  // The first two cases leave out --find, which the options need. The others cover a number just
  // past the range, text in the attached form and a value missing at the end.
  const Case cases[] = {
      {"--julia", "--julia and --function go with --find"},
      {"--function 2", "--julia and --function go with --find"},
      {"--find --function 8", "bad --function '8': expected 0 to 7"},
      {"--find --function=x", "bad --function 'x': expected 0 to 7"},
      {"--find --function", "--function needs a value"},
  };
  Workspace ws;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome o = ws.Kivrender(c.args);
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_EQ(o.err, std::string("kivrender: ") + c.message + "\n");
    // A usage error must be found before anything is drawn or written.
    EXPECT_TRUE(ws.Files().empty());
  }
}

#endif  // KIVRENDER_PATH

// Calls the splitter directly, so it also runs in a build without KIVRENDER_PATH.
TEST(FindOptions, SplitKeepsTheOtherArguments) {
  // The find options are placed between and after ordinary ones, with --function in its attached
  // form.
  const std::string_view args[] = {"--size",  "10x10",  "--find", "--function=5",
                                   "--julia", "--seed", "4"};
  const FindSplit split = SplitFindOptions(args);
  ASSERT_EQ(split.error, ExitCode::kOk);
  EXPECT_TRUE(split.options.find);
  EXPECT_TRUE(split.options.julia);
  EXPECT_EQ(split.options.function, 5);
  const std::vector<std::string_view> rest{"--size", "10x10", "--seed", "4"};
  // What remains keeps its order, so --size and --seed still stand directly before their values.
  EXPECT_EQ(split.rest, rest);
}
