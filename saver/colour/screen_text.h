#pragma once
#include <array>
#include <string_view>

struct ImageBitmap;

// A short message laid over the picture's bottom-right corner, fading out
// over the next hundred colourings of the frame.
struct ScreenText {
  std::array<char16_t, 512> text{};  // at most 511 units and a terminating zero
  int textStrength = 0;              // 0 = no text; else strength of the next drawing
};

// Copies the text, cut at 511 UTF-16 units, and restarts the fade at 100.
void SetScreenText(ScreenText& screen, std::u16string_view text);
std::u16string_view ScreenTextView(const ScreenText& screen);

// Draws the text into the picture. The platform front ends implement it with
// their text libraries.
class TextPainter {
 public:
  virtual ~TextPainter() = default;
  virtual void DrawScreenText(ImageBitmap& image, int strength, std::u16string_view text) = 0;
  // One line of white text with its shadow, its top-left corner at (x, y) in
  // top-row coordinates, at full strength. Painters without it draw nothing.
  virtual void DrawTextAt(ImageBitmap&, int /*x*/, int /*y*/, float /*points*/,
                          std::u16string_view) {}
};

// Draws nothing: for tools and tests, and until a platform painter exists.
class NoTextPainter final : public TextPainter {
 public:
  void DrawScreenText(ImageBitmap&, int, std::u16string_view) override {}
};

// What a painter needs for one drawing of strength s on a W x H picture.
struct ScreenTextStyle {
  int frontAlpha;   // white text
  int shadowAlpha;  // black shadow, 2 pixels right and down
  int baseSize;     // pixels
  float points;     // font size: 0.75 x baseSize
};
ScreenTextStyle ScreenTextStyleFor(int strength, int width, int height);

// The fade step after a colouring of the whole frame: when text is showing,
// lower the strength by one and draw with the new strength.
void ScreenTextStep(ScreenText& screen, TextPainter& painter, ImageBitmap& image);
