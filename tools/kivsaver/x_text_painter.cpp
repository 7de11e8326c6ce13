/*
 * Chooses the painter at compile time, so callers need no KIV_HAVE_FREETYPE test.
 */
#include "x_text_painter.h"

#ifdef KIV_HAVE_FREETYPE
#include "app/linux/text/freetype_text_painter.h"
#endif

std::unique_ptr<TextPainter> MakeScreenTextPainter() {
#ifdef KIV_HAVE_FREETYPE
  return std::make_unique<FreetypeTextPainter>();
#else
  return std::make_unique<NoTextPainter>();
#endif
}
