/*
 * Keeps one table of gestures and keys and gives it out in two forms, as padded plain text lines
 * and as a panel drawn over a picture. Both walk the table itself, so a changed entry shows up in
 * either form. For the overlay the panel's geometry is worked out from the picture's size and the
 * row count, then that rectangle is darkened in place, and last the title and entries are painted.
 * Text painted before the darkening would be dimmed with the picture.
 */
#include "app/explorer_help.h"

#include <algorithm>
#include <array>

#include "colour/image_bitmap.h"
#include "colour/screen_text.h"

namespace {

// The size is written out, so it changes with the entries: one entry too many does not compile,
// one too few leaves an empty row.
constexpr std::array<HelpEntry, 24> kHelp{{
    {u"F1, h or ?", u"show this help; any key hides it"},
    {u"Left drag", u"pan the picture"},
    {u"Right drag", u"zoom: up zooms in, down zooms out"},
    {u"Wheel", u"zoom in or out about the pointer"},
    {u"Ctrl + left drag", u"turn the picture and the light"},
    {u"Shift + left drag", u"turn the picture"},
    {u"Drag in the top strip", u"palette: shift (left), stretch (right)"},
    {u"  with Shift / Ctrl", u"gamma, hues (left); brightness, contrast (right)"},
    {u"Shift + Ctrl + click strip", u"take the background colour"},
    {u"+ or .", u"zoom into a new target"},
    {u"- or ,", u"zoom out by 4"},
    {u"=", u"a new location"},
    {u"m", u"the Julia set of this view"},
    {u"j", u"switch between Julia set and Mandelbrot view"},
    {u"s", u"start or stop the slideshow"},
    {u"f", u"pause or resume the slideshow"},
    {u"n", u"a new palette"},
    {u"t", u"a new texture"},
    {u"l", u"new lighting"},
    {u"a", u"colour animation on or off"},
    {u"Backspace", u"back to the previous view"},
    {u"!", u"iteration histogram"},
    {u"F11", u"full screen on or off"},
    {u"F12 or p", u"save a snapshot (PNG and .kiv)"},
}};

constexpr std::u16string_view kTitle = u"Kiv Mandelbrot: mouse and keys";

// Each unit from 0x80 up becomes one '?', so the result is as long as its source and the padding
// in ExplorerHelpText stays right.
std::string Narrow(std::u16string_view s) {
  std::string out;
  for (const char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

}  // namespace

std::span<const HelpEntry> ExplorerHelp() { return kHelp; }

bool IsHelpCharacter(char32_t c) { return c == U'h' || c == U'?'; }

std::string ExplorerHelpText() {
  std::size_t column = 0;
  for (const HelpEntry& e : kHelp) column = std::max(column, e.input.size());
  std::string text;
  for (const HelpEntry& e : kHelp) {
    std::string line = "  " + Narrow(e.input);
    // The longest input has 26 characters, so "m" gets 26 + 4 - 1 = 29 spaces and the effects line
    // up.
    line.append(column + 4 - e.input.size(), ' ');
    text += line + Narrow(e.effect) + "\n";
  }
  return text;
}

HelpLayout HelpLayoutFor(int width, int height, int rows) {
  HelpLayout l;
  // The text as large as the picture allows: the title and every row, with
  // half a row of margin above and below, fit in nine tenths of its height.
  // A picture too small for readable text still gets a panel that fits.
  const int fit = height * 9 / 10 / (rows + 2);
  // With 25 rows (the title counts) a height of 1080 gives 972 / 27 = 36 pixels. A height of 20
  // gives 18 / 27 = 0, which the lower bound lifts to 1.
  l.rowHeight = std::clamp(fit, 1, 40);
  l.points = static_cast<float>(l.rowHeight) * 0.55f;
  l.width = std::min(width * 9 / 10, l.rowHeight * 34);
  l.height = std::min(height, l.rowHeight * (rows + 2));
  l.left = (width - l.width) / 2;
  l.top = (height - l.height) / 2;
  l.effectColumn = l.left + l.width * 3 / 8;
  return l;
}

void DarkenRectangle(ImageBitmap& image, int left, int top, int width, int height) {
  const int x0 = std::max(0, left);
  const int x1 = std::min(image.width, left + width);
  const int y0 = std::max(0, top);
  const int y1 = std::min(image.height, top + height);
  for (int y = y0; y < y1; ++y) {
    // Rows are stored bottom up, while y counts from the top.
    std::uint32_t* row = image.Row(image.height - 1 - y);
    for (int x = x0; x < x1; ++x) {
      const std::uint32_t p = row[x];
      // The shift moves each channel's lowest bit into its neighbour, and the mask removes it:
      // 0xFF8041 becomes 0x7FC020, then 0x7F4020.
      row[x] = (p & 0xFF000000u) | ((p >> 1) & 0x7F7F7Fu);
    }
  }
}

void DrawHelpOverlay(ImageBitmap& image, TextPainter& painter) {
  if (!image.Exists()) return;
  const int rows = static_cast<int>(kHelp.size()) + 1;
  const HelpLayout l = HelpLayoutFor(image.width, image.height, rows);
  DarkenRectangle(image, l.left, l.top, l.width, l.height);
  const int margin = l.rowHeight / 2;
  int y = l.top + margin;
  painter.DrawTextAt(image, l.left + margin, y, l.points, kTitle);
  for (const HelpEntry& e : kHelp) {
    y += l.rowHeight;
    painter.DrawTextAt(image, l.left + margin, y, l.points, e.input);
    painter.DrawTextAt(image, l.effectColumn, y, l.points, e.effect);
  }
}
