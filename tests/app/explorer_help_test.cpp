#include "app/explorer_help.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "colour/image_bitmap.h"
#include "colour/screen_text.h"

namespace {

struct Line {
  int x;
  int y;
  float points;
  std::u16string text;
};

// Notes where each line of text goes.
class RecordingPainter final : public TextPainter {
 public:
  void DrawScreenText(ImageBitmap&, int, std::u16string_view) override {}
  void DrawTextAt(ImageBitmap&, int x, int y, float points, std::u16string_view text) override {
    lines.push_back({x, y, points, std::u16string(text)});
  }
  std::vector<Line> lines;
};

}  // namespace

// Every character key the explorer takes and every gesture family is in the
// table, so the overlay and --help list them all.
TEST(ExplorerHelp, ListsEveryKeyAndGesture) {
  const std::string text = ExplorerHelpText();
  for (const char* key : {"F1",
                          "h or ?",
                          "Left drag",
                          "Right drag",
                          "Wheel",
                          "Ctrl + left drag",
                          "Shift + left drag",
                          "top strip",
                          "+ or .",
                          "- or ,",
                          "=",
                          "  m ",
                          "  j ",
                          "  s ",
                          "  f ",
                          "  n ",
                          "  t ",
                          "  l ",
                          "  a ",
                          "Backspace",
                          "  ! ",
                          "F11",
                          "F12 or p"}) {
    EXPECT_NE(text.find(key), std::string::npos) << key;
  }
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(ExplorerHelp().size()));
  EXPECT_TRUE(IsHelpCharacter(U'h'));
  EXPECT_TRUE(IsHelpCharacter(U'?'));
  EXPECT_FALSE(IsHelpCharacter(U'H'));  // not a key of the table
}

// The overlay darkens a panel inside the picture, leaves the rest and the
// fourth bytes alone, and writes the title and two columns per entry inside
// the panel, at every picture size from tiny to 4K.
TEST(ExplorerHelp, OverlayStaysInsideItsPanel) {
  for (const auto& [w, h] : {std::pair{3840, 2160}, {1920, 1080}, {640, 480}, {160, 120}}) {
    ImageBitmap image;
    image.Resize(w, h);
    for (std::uint32_t& p : image.pixels) p = 0xAAC0C0C0u;
    RecordingPainter painter;
    DrawHelpOverlay(image, painter);
    const int rows = static_cast<int>(ExplorerHelp().size()) + 1;
    const HelpLayout l = HelpLayoutFor(w, h, rows);
    ASSERT_EQ(painter.lines.size(), 2 * ExplorerHelp().size() + 1) << w;
    EXPECT_GE(l.left, 0);
    EXPECT_GE(l.top, 0);
    EXPECT_LE(l.left + l.width, w);
    EXPECT_LE(l.top + l.height, h);
    for (const Line& line : painter.lines) {
      EXPECT_GE(line.x, l.left) << w;
      EXPECT_LT(line.x, l.left + l.width) << w;
      EXPECT_GE(line.y, l.top) << w;
      EXPECT_LT(line.y, l.top + l.height) << w;
      EXPECT_GT(line.points, 0.0f);
    }
    // Memory rows are bottom-up; the panel's middle is darkened, a corner
    // outside it is not.
    EXPECT_EQ(image.Row(h / 2)[w / 2], 0xAA606060u) << w;
    EXPECT_EQ(image.Row(0)[0], 0xAAC0C0C0u) << w;
  }
}

TEST(ExplorerHelp, DarkeningClipsToThePicture) {
  ImageBitmap image;
  image.Resize(4, 3);
  for (std::uint32_t& p : image.pixels) p = 0x01FF8042u;
  DarkenRectangle(image, -2, 1, 4, 10);  // columns 0..1, top rows 1..2
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      const int top = 2 - y;
      const bool inside = x < 2 && top >= 1;
      EXPECT_EQ(image.Row(y)[x], inside ? 0x017F4021u : 0x01FF8042u) << x << "," << top;
    }
  }
}
