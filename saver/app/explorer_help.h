#pragma once
#include <span>
#include <string>
#include <string_view>

struct ImageBitmap;
class TextPainter;

// The mouse gestures and keys of the explorer window, in the order the help
// lists them: one table for the help overlay and for kivsaver --help.
struct HelpEntry {
  std::u16string_view input;   // the key or gesture
  std::u16string_view effect;  // what it does
};
std::span<const HelpEntry> ExplorerHelp();

// The keys that show the help (F1 is a key of its own, not a character).
bool IsHelpCharacter(char32_t c);

// The table as plain text lines ("  input   effect"), for a usage text.
std::string ExplorerHelpText();

// Where the overlay goes on a W x H picture: a panel in the middle, its
// text rows and their size.
struct HelpLayout {
  int left, top, width, height;  // the panel, top-row coordinates
  int rowHeight;                 // pixels from one text row to the next
  int effectColumn;              // x of the effects' column
  float points;                  // the text size
};
HelpLayout HelpLayoutFor(int width, int height, int rows);

// Darkens the panel by half (the picture shows through) and writes the
// table over it with the painter: the title, then a row per entry.
void DrawHelpOverlay(ImageBitmap& image, TextPainter& painter);

// Halves every channel inside the rectangle (top-row coordinates, clipped
// to the picture), keeping each pixel's fourth byte.
void DarkenRectangle(ImageBitmap& image, int left, int top, int width, int height);
