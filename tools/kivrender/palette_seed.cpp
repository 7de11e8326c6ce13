#include "palette_seed.h"

#include "app/platform_clock.h"
#include "app/shared_random.h"

std::int32_t FreshPaletteSeed() {
  const auto ticks = static_cast<std::uint64_t>(PlatformCounter());
  return static_cast<std::int32_t>((ticks ^ (ticks >> 31)) & 0x7FFFFFFF);
}

void ApplyGeneratedPalette(Scene& /*scene*/, std::int32_t seed) {
  TheSharedRandom().Seed(seed);
}
