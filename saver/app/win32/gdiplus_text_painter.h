#pragma once
#include "colour/screen_text.h"

// Draws the screen text with GDI+ into the picture itself: anti-aliased
// "Arial" (or the generic sans-serif family), a black shadow and the white
// text 2 pixels up and left of it, in the bottom-right corner.
class GdiplusTextPainter final : public TextPainter {
 public:
  void DrawScreenText(ImageBitmap& image, int strength, std::u16string_view text) override;
};
