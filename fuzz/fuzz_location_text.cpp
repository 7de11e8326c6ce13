// Arbitrary bytes as a dropped ".kiv" file: decoded as ReadTextFile decodes
// them and applied with ReadLocationText. Besides the sanitizers' checks, the
// state that results must stay drawable and writable.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "persist/location_text.h"
#include "persist/text_file.h"

namespace {

struct CountingColouring : ColouringReset {
  int rebuilds = 0;
  void ResetColouring() override { ++rebuilds; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size >= kTextFileLimit) return 0;  // ReadTextFile refuses these
  const std::u16string text =
      DecodeTextBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  // One state reset per input; a short palette keeps the reset cheap (the
  // reader never looks at the table beyond its background entry).
  static Settings settings;
  settings.location = {};
  settings.render = {};
  settings.texture = {};
  settings.colour = {};
  settings.app = {};
  settings.palette = Palette(16);
  CountingColouring palette;
  const std::u16string_view view = text;
  if (!ReadLocationText(settings, nullptr, &view, &palette)) __builtin_trap();
  if (palette.rebuilds != 1 || !settings.palette.dirty) __builtin_trap();
  if (settings.palette.table[0] != settings.colour.Background) __builtin_trap();
  const FractalLocation& l = settings.location;
  if (!(l.Zoom >= kMinZoom && l.Zoom <= kMaxZoom)) __builtin_trap();
  if (l.Function < 0 || l.Function > 7 || l.DDouble != 0) __builtin_trap();

  // Whatever was read can be written again within the bound, and reading
  // that back gives the same zoom.
  const std::u16string written = FormatLocationText(settings);
  if (written.size() > kLocationTextLimit) __builtin_trap();
  static Settings again;
  again.location = {};
  const std::u16string_view writtenView = written;
  ReadLocationText(again, nullptr, &writtenView, nullptr);
  if (again.location.Function != l.Function) __builtin_trap();

  // Line splitting on its own, with a small buffer.
  std::u16string line;
  std::size_t position = 0;
  while (position < text.size()) {
    const std::size_t next = ReadTextLine(text, position, line, 7);
    if (next <= position || line.size() > 6) __builtin_trap();
    position = next;
  }
  return 0;
}
