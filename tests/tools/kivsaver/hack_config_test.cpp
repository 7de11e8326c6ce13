// XScreenSaver's settings dialog builds kivsaver's command line from the
// hack's configuration file; every option it can produce must be one the
// program accepts, with a value in range.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "saver_options.h"

namespace {

std::string ConfigText() {
  std::ifstream in(KIVSAVER_HACK_CONFIG);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

const SettingOptionRow* RowNamed(const std::string& name) {
  for (const SettingOptionRow& row : kSettingOptions) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

}  // namespace

TEST(HackConfig, EveryOptionIsOneKivsaverTakes) {
  const std::string text = ConfigText();
  ASSERT_FALSE(text.empty()) << KIVSAVER_HACK_CONFIG;
  int checked = 0;
  // Sliders and spin buttons: arg="--name %" with low and high.
  const std::regex number(
      R"re(arg="--([a-z-]+) %"[^>]*low="(-?\d+)" high="(-?\d+)" default="(-?\d+)")re");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), number);
       it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    SCOPED_TRACE(m.str());
    const SettingOptionRow* row = RowNamed(m[1]);
    ASSERT_NE(row, nullptr);
    for (int i = 2; i <= 4; ++i) {
      EXPECT_GE(std::stoi(m[i]), row->low);
      EXPECT_LE(std::stoi(m[i]), row->high);
    }
    ++checked;
  }
  // Choices and check boxes: arg-set / arg-unset="--name value".
  const std::regex fixed(R"re(arg-(?:set|unset)="--([a-z-]+) (-?\d+)")re");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), fixed);
       it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    SCOPED_TRACE(m.str());
    const std::string option = "--" + m[1].str();
    const std::string value = m[2].str();
    const std::string_view line[] = {option, value};
    EXPECT_EQ(ParseSaverOptions(line, nullptr).error, "");
    ++checked;
  }
  EXPECT_GE(checked, 19);  // three numbers, fifteen choices, one check box
  // The hack draws into XScreenSaver's window.
  EXPECT_NE(text.find(R"(<command arg="--root"/>)"), std::string::npos);
}
