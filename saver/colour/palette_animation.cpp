/*
 * Animates the palette: each timer tick shifts the channels by their own rates and, once the frame
 * is complete, recolours it and from time to time fades to a new palette. ToggleAnimation draws
 * the rates the ticks use, so it must run before the first one.
 */
#include "colour/palette_animation.h"

#include "base/shared_random.h"
#include "base/short_random.h"
#include "colour/colour_settings.h"
#include "colour/palette.h"
#include "colour/palette_generation.h"

// A draw of 0.5 with length 65536, speed 1 and direction 1 gives about 40 positions a tick.
void DrawCycleRates(PaletteAnimation& animation, SharedRandom& random, int paletteLength,
                    double rotateSpeed) {
  double* rates[3] = {&animation.cycleRateR, &animation.cycleRateG, &animation.cycleRateB};
  for (double* rate : rates) {
    *rate =
        (random.NextUnit() * 1.3 + 0.7) * paletteLength / 2200 * rotateSpeed * animation.direction;
  }
}

bool FadeWaiting(const Palette& palette, bool animating) {
  // While animating, the ticks' own recolouring steps the fade.
  return palette.fadeStep != 0 && !palette.fadeHold && !animating;
}

AnimationTimer ToggleAnimation(PaletteAnimation& animation, Palette& palette, SharedRandom& random,
                               double rotateSpeed) {
  animation.animating = !animation.animating;
  if (!animation.animating) {
    // Freezes a running fade at its current blend.
    palette.StartFade(false, 128);
    return AnimationTimer::kStop;
  }
  // Reversed before the rates are drawn, since they take their sign from it.
  animation.direction = -animation.direction;
  animation.nextPaletteTime = 0;
  DrawCycleRates(animation, random, palette.length, rotateSpeed);
  return AnimationTimer::kStart40ms;
}

void AnimationTick(PaletteAnimation& animation, Palette& palette, SharedRandom& random,
                   ColourSettings& settings, AnimationHost& host, std::uint32_t nowMs) {
  if (host.Interacting()) return;
  // The offsets move on even while the frame is unfinished; only the recolouring waits.
  palette.ShiftPalette(std::nullopt, animation.cycleRateR, animation.cycleRateG,
                       animation.cycleRateB);
  if (!host.FrameComplete()) return;
  host.RecolourAndRepaint();
  if (nowMs > animation.nextPaletteTime) {
    animation.nextPaletteTime = NewPalette(palette, random, settings, host.FunctionCode(), nowMs,
                                           true, host.DialogRun() ? 32 : 128);
    // Replaces the time NewPalette returned with at least 40 seconds from now.
    animation.nextPaletteTime = nowMs + 40000u + static_cast<std::uint32_t>(ShortRandom::Next());
  }
}

void NewPaletteCommand(PaletteAnimation& animation, Palette& palette, SharedRandom& random,
                       ColourSettings& settings, int functionCode, std::uint32_t nowMs) {
  animation.nextPaletteTime = nowMs + 40000u + static_cast<std::uint32_t>(ShortRandom::Next());
  // The new palette schedules the next change itself, after this draw.
  animation.nextPaletteTime = NewPalette(palette, random, settings, functionCode, nowMs, true, 32);
}
