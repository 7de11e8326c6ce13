/*
 * Checks how the current activity sets the length of a render slice and the number of cells in a
 * batch.
 */
#include "app/render_slice_policy.h"

#include <gtest/gtest.h>

TEST(ChooseRenderSlice, IdleStepChoiceDragsAndTheSlideshow) {
  struct Case {
    const char* name;
    RenderActivity activity;
    int ms, batchCells;
  };
  // The two results are independent: a drag replaces the step with 2, or 20 when panning, while
  // the slideshow flag lowers the batch to 40, so both together give 2 and 40.
  const Case cases[] = {
      {"nothing going on", {0, false, false, false}, 30, 240},
      {"zoom animation", {1, false, false, false}, 1, 240},
      {"dissolve", {10, false, false, false}, 10, 240},
      {"slideshow", {5, true, false, false}, 5, 40},
      {"drag overrides the idle step", {30, false, true, false}, 2, 240},
      {"pan drag", {0, false, true, true}, 20, 240},
      {"pan flag without a drag", {0, false, false, true}, 30, 240},
      {"drag during the slideshow", {5, true, true, false}, 2, 40},
      {"negative slice is the default", {-3, false, false, false}, 30, 240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RenderSlice slice = ChooseRenderSlice(c.activity);
    EXPECT_EQ(slice.ms, c.ms);
    EXPECT_EQ(slice.batchCells, c.batchCells);
  }
}
