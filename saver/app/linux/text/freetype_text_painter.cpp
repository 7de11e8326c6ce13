/*
 * Draws UTF-16 text straight into the pixels of an ImageBitmap, with glyphs rasterised by FreeType
 * from one face that fontconfig picks. Both public draw calls turn away unusable input, take
 * lock_, load the font if needed, set the character size and hand over to DrawPasses, which blends
 * glyph by glyph. The lock is held to the end because the size and the current glyph live in the
 * shared face, where another caller would overwrite them. Without a font, or when the size is
 * refused, the picture stays as it was.
 */
#include "app/linux/text/freetype_text_painter.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

#include "colour/image_bitmap.h"

// Owns both FreeType handles. The face goes first, since FT_Done_FreeType also destroys the faces
// of its library. The null checks cover a Font whose set-up stopped halfway.
struct FreetypeTextPainter::Font {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Font() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

namespace {

// The file and face index fontconfig chooses for the generic sans-serif
// family; empty when it has no font at all.
std::pair<std::string, int> SansFontFile() {
  std::pair<std::string, int> found{"", 0};
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) return found;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
  // FcFontMatch expects a pattern that has been through both substitutions.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  if (match != nullptr) {
    FcChar8* file = nullptr;
    int index = 0;
    // The string belongs to match, so it is copied into found before the pattern is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      found.first = reinterpret_cast<const char*>(file);
      if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) found.second = index;
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return found;
}

// Joins surrogate pairs: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. An unpaired
// surrogate passes through unchanged.
std::vector<char32_t> CodePoints(std::u16string_view text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    out.push_back(c);
  }
  return out;
}

// Blends a glyph's coverage into the picture (top-row coordinates) with the
// colour at the given strength.
void BlendGlyph(ImageBitmap& image, const FT_Bitmap& glyph, int left, int top, int alpha,
                std::uint32_t colour) {
  for (unsigned row = 0; row < glyph.rows; ++row) {
    const int y = top + static_cast<int>(row);
    if (y < 0 || y >= image.height) continue;
    // Row 0 is the bottom of the picture: at height 100, y = 0 is Row(99).
    std::uint32_t* line = image.Row(image.height - 1 - y);
    // The cast keeps the product signed, as pitch is an int and row is unsigned.
    const unsigned char* coverage = glyph.buffer + static_cast<std::ptrdiff_t>(row) * glyph.pitch;
    for (unsigned col = 0; col < glyph.width; ++col) {
      const int x = left + static_cast<int>(col);
      if (x < 0 || x >= image.width) continue;
      const int a = coverage[col] * alpha / 255;
      if (a == 0) continue;
      const std::uint32_t p = line[x];
      // The top byte of the pixel is kept; only the three colour bytes mix. With a = 64, 100 under
      // 255 becomes (100 * 191 + 255 * 64) / 255 = 138.
      std::uint32_t mixed = p & 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        const int under = static_cast<int>(p >> shift & 0xFF);
        const int over = static_cast<int>(colour >> shift & 0xFF);
        mixed |= static_cast<std::uint32_t>((under * (255 - a) + over * a) / 255) << shift;
      }
      line[x] = mixed;
    }
  }
}

}  // namespace

FreetypeTextPainter::FreetypeTextPainter() = default;
// Defined here, where Font is complete, because unique_ptr needs that to delete it.
FreetypeTextPainter::~FreetypeTextPainter() = default;

bool FreetypeTextPainter::EnsureFont() {
  if (!tried_) {
    // The font is looked up once, on first use, so a run that never shows
    // text never reads the font configuration.
    tried_ = true;
    const auto [file, index] = SansFontFile();
    // Reaches font_ only when library and face both opened. Otherwise it cleans up after itself,
    // and since tried_ stays set, later calls return false without a new lookup.
    auto font = std::make_unique<Font>();
    if (!file.empty() && FT_Init_FreeType(&font->library) == 0 &&
        FT_New_Face(font->library, file.c_str(), index, &font->face) == 0) {
      font_ = std::move(font);
    }
  }
  return font_ != nullptr;
}

// Needs a loaded font with its size already set. Each pass covers the whole text, so no letter's
// shadow falls on a neighbour's white front.
void FreetypeTextPainter::DrawPasses(ImageBitmap& image, int x, int y, int shadowAlpha,
                                     int frontAlpha, const std::u16string_view text) {
  FT_Face face = font_->face;
  const std::vector<char32_t> codes = CodePoints(text);
  const long ascender = face->size->metrics.ascender >> 6;
  struct Pass {
    int dx;
    int dy;
    int alpha;
    std::uint32_t colour;
  };
  const Pass passes[] = {{0, 0, shadowAlpha, 0x000000u}, {-2, -2, frontAlpha, 0xFFFFFFu}};
  for (const Pass& pass : passes) {
    // The pen counts 1/64 pixels, so fractions add up instead of being lost: from 6400, two
    // advances of 672 reach 7744, pixel 121.
    long penX = (x + pass.dx) * 64L;
    const int baseline = y + pass.dy + static_cast<int>(ascender);
    for (const char32_t c : codes) {
      if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
      const FT_GlyphSlot g = face->glyph;
      BlendGlyph(image, g->bitmap, static_cast<int>(penX >> 6) + g->bitmap_left,
                 baseline - g->bitmap_top, pass.alpha, pass.colour);
      penX += g->advance.x;
    }
  }
}

// The white text lands at (x, y) itself, as the 2 added here cancels the front pass's -2. The
// negated size test also rejects NaN.
void FreetypeTextPainter::DrawTextAt(ImageBitmap& image, int x, int y, float points,
                                     std::u16string_view text) {
  if (!image.Exists() || text.empty() || !(points > 0.0f)) return;
  std::lock_guard<std::mutex> hold(lock_);
  if (!EnsureFont()) return;
  if (FT_Set_Char_Size(font_->face, 0, static_cast<FT_F26Dot6>(points * 64.0f), 96, 96) != 0) {
    return;
  }
  // The shadow 2 pixels right and down of the text, as for the screen text.
  DrawPasses(image, x + 2, y + 2, 255, 255, text);
}

void FreetypeTextPainter::DrawScreenText(ImageBitmap& image, int strength,
                                         std::u16string_view text) {
  if (!image.Exists() || text.empty() || strength <= 0) return;
  std::lock_guard<std::mutex> hold(lock_);
  if (!EnsureFont()) return;
  FT_Face face = font_->face;
  const ScreenTextStyle style = ScreenTextStyleFor(strength, image.width, image.height);
  // Points at 96 dots per inch, as the Windows saver's text is sized.
  if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(style.points * 64.0f), 96, 96) != 0) {
    return;
  }
  const std::vector<char32_t> codes = CodePoints(text);
  long width = 0;  // 26.6
  for (const char32_t c : codes) {
    // Characters that fail to load add no width, just as DrawPasses skips them without moving the
    // pen.
    if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0) width += face->glyph->advance.x;
  }
  const long height = face->size->metrics.height >> 6;
  // The text ends 2.5% short of the right edge: 200 pixels of text in a width of 1000 start at
  // 775. Text too wide gives a negative x, and BlendGlyph clips it.
  const int x = static_cast<int>(image.width * 0.975f - static_cast<float>(width >> 6));
  const int y = static_cast<int>(image.height * 0.975f - static_cast<float>(height));
  DrawPasses(image, x, y, style.shadowAlpha, style.frontAlpha, text);
}
