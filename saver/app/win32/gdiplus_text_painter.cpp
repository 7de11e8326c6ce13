/*
 * Draws white text with a black shadow into the lower right of an image, using the flat GDI+
 * calls. The style follows from the strength and the image size, and a GDI+ bitmap made from the
 * image's pixels receives the text. If a drawing object cannot be made, no text is drawn, and
 * whatever was made is still freed. GDI+ must already be started.
 */
#include "app/win32/gdiplus_text_painter.h"

#include <string>

#include "app/win32/sans_font_family.h"
#include "persist/win32/gdiplus_image.h"
#include "colour/image_bitmap.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// alpha must be 0 to 255 and the top byte of rgb 0: alpha 128 with 0xFFFFFF gives 0x80FFFFFF.
ARGB WithAlpha(int alpha, ARGB rgb) { return static_cast<ARGB>(alpha) << 24 | rgb; }

// The caller owns the family and must delete it; null means no name or a failed lookup.
GpFontFamily* TextFamily() {
  const std::wstring name = SansFontFamilyName();
  GpFontFamily* family = nullptr;
  if (name.empty() || GdipCreateFontFamilyFromName(name.c_str(), nullptr, &family) != Ok) {
    return nullptr;
  }
  return family;
}

}  // namespace

void GdiplusTextPainter::DrawScreenText(ImageBitmap& image, int strength,
                                        std::u16string_view text) {
  // Strength 0 would draw with both alphas 0: nothing to see.
  if (!image.Exists() || text.empty() || strength <= 0) return;
  const ScreenTextStyle style = ScreenTextStyleFor(strength, image.width, image.height);
  GpBitmap* bitmap =
      WrapBottomUpPixels(image.width, image.height, image.stride, image.pixels.data());
  if (bitmap == nullptr) return;
  GpGraphics* graphics = nullptr;
  GpSolidFill* front = nullptr;
  GpSolidFill* shadow = nullptr;
  GpFontFamily* family = nullptr;
  GpFont* font = nullptr;
  if (GdipGetImageGraphicsContext(bitmap, &graphics) == Ok) {
    GdipSetSmoothingMode(graphics, SmoothingModeAntiAlias);
    GdipSetTextRenderingHint(graphics, TextRenderingHintAntiAlias);
    GdipCreateSolidFill(WithAlpha(style.frontAlpha, 0xFFFFFF), &front);
    GdipCreateSolidFill(WithAlpha(style.shadowAlpha, 0x000000), &shadow);
    family = TextFamily();
    if (family != nullptr) GdipCreateFont(family, style.points, FontStyleRegular, UnitPoint, &font);
  }
  if (font != nullptr && front != nullptr && shadow != nullptr) {
    const std::wstring wide(text.begin(), text.end());
    const int length = static_cast<int>(wide.size());
    const float w = static_cast<float>(image.width);
    const float h = static_cast<float>(image.height);
    // Zero width and height set no bound, so the text is measured without wrapping.
    RectF layout(10.0f, static_cast<float>(image.height - image.height / 10), 0.0f, 0.0f);
    RectF bounds;
    GdipMeasureString(graphics, wide.c_str(), length, font, &layout, nullptr, &bounds, nullptr,
                      nullptr);
    // Puts the right edge at 97.5% of the width: at 1000 with text 200 wide, x is 775.
    const float x = w * 0.975f - bounds.Width;
    const float y = h * 0.975f - bounds.Height;
    RectF at(x, y, 0.0f, 0.0f);
    // The shadow goes first so that the white text, 2 pixels up and left, lies over it.
    GdipDrawString(graphics, wide.c_str(), length, font, &at, nullptr, shadow);
    at.X = x - 2.0f;
    at.Y = y - 2.0f;
    GdipDrawString(graphics, wide.c_str(), length, font, &at, nullptr, front);
  }
  if (font != nullptr) GdipDeleteFont(font);
  if (family != nullptr) GdipDeleteFontFamily(family);
  if (front != nullptr) GdipDeleteBrush(front);
  if (shadow != nullptr) GdipDeleteBrush(shadow);
  // The graphics object draws on the bitmap, so it is deleted before the bitmap.
  if (graphics != nullptr) GdipDeleteGraphics(graphics);
  GdipDisposeImage(bitmap);
}
