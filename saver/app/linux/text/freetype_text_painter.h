#pragma once
#include <memory>
#include <mutex>

#include "colour/screen_text.h"

// Draws the screen text with FreeType into the picture itself: the
// fontconfig match for "sans-serif", anti-aliased, a black shadow and the
// white text 2 pixels up and left of it, in the bottom-right corner. Built
// only into programs that link FreeType and fontconfig (kivsaver); without a
// font it draws nothing.
class FreetypeTextPainter final : public TextPainter {
 public:
  FreetypeTextPainter();
  ~FreetypeTextPainter() override;
  void DrawScreenText(ImageBitmap& image, int strength, std::u16string_view text) override;
  void DrawTextAt(ImageBitmap& image, int x, int y, float points,
                  std::u16string_view text) override;

 private:
  struct Font;
  // The font, looked up on first use; false without one. Called under lock_.
  bool EnsureFont();
  // The shadow and then the text, the text's top-left corner at (x, y).
  void DrawPasses(ImageBitmap& image, int x, int y, int shadowAlpha, int frontAlpha,
                  const std::u16string_view text);
  std::mutex lock_;
  std::unique_ptr<Font> font_;
  bool tried_ = false;
};
