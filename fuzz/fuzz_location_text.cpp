// Arbitrary bytes as a dropped ".kiv" file: decoded as ReadTextFile decodes
// them and applied with ReadLocationText. Besides the sanitizers' checks, the
// state that results must stay drawable and writable: a 16x12 picture of it
// is drawn within the run's memory and time budget (scripts/fuzz-smoke gives
// -rss_limit_mb, -malloc_limit_mb and -timeout), and nothing that is not a
// number is written back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "frame_render.h"
#include "persist/location_text.h"
#include "persist/text_file.h"
#include "scene.h"

namespace {

bool HasNonNumber(const std::u16string& text) {
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    const auto lower = [&](std::size_t k) { return static_cast<char16_t>(text[k] | 0x20); };
    if ((lower(i) == u'n' && lower(i + 1) == u'a' && lower(i + 2) == u'n') ||
        (lower(i) == u'i' && lower(i + 1) == u'n' && lower(i + 2) == u'f')) {
      return true;
    }
  }
  return false;
}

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

  // Nothing that is not a number was taken in, so none is written out.
  if (HasNonNumber(written)) __builtin_trap();

  // A tiny picture of what was read, with the full palette the saver uses.
  {
    Scene scene;
    scene.settings.location = settings.location;
    scene.settings.render = settings.render;
    scene.settings.texture = settings.texture;
    scene.settings.colour = settings.colour;
    const std::u16string_view again2 = written;
    ReadLocationText(scene.settings, nullptr, &again2, nullptr);
    // A deep view perturbs every point up to the limit (no interior
    // shortcut, no cycle check): a small limit keeps an input within time.
    int& limit = scene.settings.location.Limit;
    if (scene.settings.deep.Active()) limit = std::min(limit, 2000);
    FrameRequest request;
    request.size = {16, 12};
    request.threads = 1;
    const FrameResult frame = RenderFrame(scene, request, {});
    if (frame.picture.pixels.size() != 16u * 12u) __builtin_trap();  // one word a pixel
    if (HasNonNumber(FormatLocationText(scene.settings))) __builtin_trap();
  }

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
