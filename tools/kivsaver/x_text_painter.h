#pragma once
#include <memory>

#include "colour/screen_text.h"

// The screen-text painter of this build: FreeType through fontconfig when
// the build has them, else one that draws nothing.
std::unique_ptr<TextPainter> MakeScreenTextPainter();
