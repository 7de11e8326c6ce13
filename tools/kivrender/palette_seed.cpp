#include "palette_seed.h"

#include "base/platform_clock.h"
#include "base/shared_random.h"
#include "base/short_random.h"
#include "colour/palette_generation.h"
#include "scene_palette.h"

std::int32_t FreshPaletteSeed() {
  const auto ticks = static_cast<std::uint64_t>(PlatformCounter());
  return static_cast<std::int32_t>((ticks ^ (ticks >> 31)) & 0x7FFFFFFF);
}

void ApplyGeneratedPalette(Scene& scene, std::int32_t seed) {
  // Both streams a new palette draws from start from the seed, so the seed
  // alone decides the colours.
  TheSharedRandom().Seed(seed);
  ShortRandom::Seed(static_cast<std::uint32_t>(seed));
  Settings& s = scene.settings;
  ColourSettings colour = ColourSettingsOf(s);
  NewPalette(s.palette, TheSharedRandom(), colour, s.location.Function, 0, /*fade=*/false, 0);
  // The background the new palette chose goes back into the settings, so the
  // location file records it.
  s.colour.Background = colour.Background;
  s.colour.BackShading = colour.BackShading;
}
