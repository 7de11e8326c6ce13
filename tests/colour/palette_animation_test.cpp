/*
 * Exercises palette cycling and timed palette changes with plain numbers for times and a fake host
 * that answers the state questions and counts repaints. Each test builds its own objects, then
 * checks what a toggle, tick or command leaves in the animation and palette. Toggling comes before
 * ticking, since it sets the cycle rates that ticks add to the palette's offsets.
 */
#include "colour/palette_animation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/shared_random.h"
#include "base/short_random.h"
#include "colour/colour_settings.h"
#include "colour/palette.h"

namespace {

TEST(PaletteAnimation, CycleRates) {
  PaletteAnimation a;
  SharedRandom random;
  random.Seed(3);
  // A second stream with the same seed replays the draws, so the comparisons below also pin their
  // order: red, green, blue.
  SharedRandom same;
  same.Seed(3);
  DrawCycleRates(a, random, 65536, 1.0);
  EXPECT_EQ(a.cycleRateR, (same.NextUnit() * 1.3 + 0.7) * 65536 / 2200 * 1.0 * 1);
  EXPECT_EQ(a.cycleRateG, (same.NextUnit() * 1.3 + 0.7) * 65536 / 2200 * 1.0 * 1);
  EXPECT_EQ(a.cycleRateB, (same.NextUnit() * 1.3 + 0.7) * 65536 / 2200 * 1.0 * 1);
  for (double r : {a.cycleRateR, a.cycleRateG, a.cycleRateB}) {
    // A unit draw u gives (1.3u + 0.7) x 65536 / 2200, so 0 gives about 20.852 and 1 about 59.578.
    EXPECT_GE(r, 20.85);
    EXPECT_LE(r, 59.58);
  }
}

TEST(PaletteAnimation, FirstSwitchOnCyclesBackwardsTheSecondForwards) {
  PaletteAnimation a;
  Palette p;
  SharedRandom random;
  EXPECT_EQ(ToggleAnimation(a, p, random, 1.0), AnimationTimer::kStart40ms);
  EXPECT_TRUE(a.animating);
  EXPECT_EQ(a.nextPaletteTime, 0u);
  EXPECT_LT(a.cycleRateR, 0.0);
  EXPECT_LT(a.cycleRateB, 0.0);
  EXPECT_EQ(ToggleAnimation(a, p, random, 1.0), AnimationTimer::kStop);
  EXPECT_FALSE(a.animating);
  ToggleAnimation(a, p, random, 1.0);
  EXPECT_GT(a.cycleRateG, 0.0);
}

TEST(PaletteAnimation, SwitchingOffDuringAFadeShowsTheNewPaletteAtOnce) {
  PaletteAnimation a;
  Palette p;
  SharedRandom random;
  ToggleAnimation(a, p, random, 1.0);
  // Building the table before the shift gives the fade old colours to start from.
  p.DisplayTable();
  p.StartFade(true, 128);
  p.ShiftPalette(9000.0);
  const std::uint32_t* blend = p.DisplayTable();
  const std::vector<std::uint32_t> fresh = p.table;  // rebuilt from the shifted palette
  ASSERT_NE(blend[777], fresh[777]);
  ToggleAnimation(a, p, random, 1.0);
  EXPECT_EQ(p.fadeStep, 0u);
  const std::uint32_t* shown = p.DisplayTable();
  EXPECT_EQ(shown, p.table.data());
  EXPECT_TRUE(std::equal(fresh.begin(), fresh.end(), shown));
}

struct FakeHost final : AnimationHost {
  bool Interacting() const override { return interacting; }
  bool FrameComplete() const override { return complete; }
  void RecolourAndRepaint() override { ++recoloured; }
  int FunctionCode() const override { return 0; }
  bool DialogRun() const override { return dialog; }
  bool interacting = false;
  bool complete = true;
  bool dialog = false;
  int recoloured = 0;
};

TEST(PaletteAnimation, TickShiftsRecoloursAndChangesPaletteWhenDue) {
  PaletteAnimation a;
  Palette p;
  ColourSettings settings;
  SharedRandom random;
  FakeHost host;
  ToggleAnimation(a, p, random, 1.0);
  const double offset = p.OffsetR;
  host.interacting = true;
  AnimationTick(a, p, random, settings, host, 100);
  EXPECT_EQ(p.OffsetR, offset);  // nothing while the user drags
  host.interacting = false;
  AnimationTick(a, p, random, settings, host, 100);
  EXPECT_EQ(host.recoloured, 1);
  EXPECT_EQ(p.fadeStep, 1u);  // the first tick fades in a new palette
  EXPECT_EQ(p.fadeSteps, 128u);
  // The due time is the tick's 100 plus 40000 plus a draw of 0 to 32767.
  EXPECT_GE(a.nextPaletteTime, 40100u);
  EXPECT_LE(a.nextPaletteTime, 40100u + 32767u);
  // Read again because the first tick's new palette brings its own offsets; at time 120 no change
  // is due, so exactly one rate is added.
  const double r = p.OffsetR;
  AnimationTick(a, p, random, settings, host, 120);
  EXPECT_EQ(p.OffsetR, r + a.cycleRateR);
  EXPECT_EQ(host.recoloured, 2);
  // An unfinished frame holds back the repaint but not the shift.
  host.complete = false;
  const double g = p.OffsetG;
  AnimationTick(a, p, random, settings, host, 200);
  EXPECT_EQ(p.OffsetG, g + a.cycleRateG);
  EXPECT_EQ(host.recoloured, 2);
}

TEST(PaletteAnimation, NewPaletteCommandFadesOver32Steps) {
  PaletteAnimation a;
  Palette p;
  ColourSettings settings;
  SharedRandom random;
  p.DisplayTable();
  NewPaletteCommand(a, p, random, settings, 0, 5000);
  EXPECT_EQ(p.fadeSteps, 32u);
  EXPECT_GE(a.nextPaletteTime, 45000u);
}

}  // namespace
