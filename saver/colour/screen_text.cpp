/*
 * Keeps a zero-terminated UTF-16 message with a countdown, and turns strength and picture size
 * into drawing numbers; each step spends one unit and hands the painter what is left, so a fresh
 * message is first drawn at 99 and last at 0.
 */
#include "colour/screen_text.h"

#include <algorithm>

#include "colour/image_bitmap.h"

void SetScreenText(ScreenText& screen, std::u16string_view text) {
  const std::size_t n = std::min(text.size(), screen.text.size() - 1);
  std::copy_n(text.begin(), n, screen.text.begin());
  screen.text[n] = u'\0';
  screen.textStrength = 100;
}

std::u16string_view ScreenTextView(const ScreenText& screen) {
  return std::u16string_view(screen.text.data());
}

ScreenTextStyle ScreenTextStyleFor(int strength, int width, int height) {
  ScreenTextStyle style;
  // Full at strength 85 and above (3 x 85 = 255); at 99 the shadow has 198.
  style.frontAlpha = std::min(255, 3 * strength);
  style.shadowAlpha = std::min(255, 2 * strength);
  int base = std::max(11, std::min(width / 45, height / 45));
  base = std::min(base, width / 15);
  base = std::min(base, 30);
  style.baseSize = base;
  style.points = 0.75f * static_cast<float>(base);
  return style;
}

void ScreenTextStep(ScreenText& screen, TextPainter& painter, ImageBitmap& image) {
  if (screen.textStrength <= 0) return;
  screen.textStrength -= 1;
  painter.DrawScreenText(image, screen.textStrength, ScreenTextView(screen));
}
