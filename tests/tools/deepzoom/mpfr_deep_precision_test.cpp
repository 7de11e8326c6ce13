// The explorer's high-precision arithmetic: a double offset added into a
// decimal centre exactly, and a reference made for a deep view.
#include "mpfr_deep_precision.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <string>

namespace {

// (text - base) in double, read at `bits`.
double Difference(const std::string& text, const char* base, int bits) {
  mpfr_t a, b;
  mpfr_inits2(bits, a, b, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_str(a, text.c_str(), 10, MPFR_RNDN);
  mpfr_set_str(b, base, 10, MPFR_RNDN);
  mpfr_sub(a, a, b, MPFR_RNDN);
  const double d = mpfr_get_d(a, MPFR_RNDN);
  mpfr_clears(a, b, static_cast<mpfr_ptr>(nullptr));
  return d;
}

TEST(MpfrDeepPrecision, AddsTheOffsetExactlyAndKeepsNoDrift) {
  const char* base = "-0.74364388703715887077806454349364257504760996232125506021388744740332244";
  std::string text = base;
  ASSERT_TRUE(AddToDecimal(text, 3e-60, 400));
  EXPECT_EQ(Difference(text, base, 400), 3e-60);
  // Many moves there and back leave the centre where it was, to the bits.
  for (int k = 0; k < 200; ++k) ASSERT_TRUE(AddToDecimal(text, 1.2345e-61 * (k + 1), 400));
  for (int k = 0; k < 200; ++k) ASSERT_TRUE(AddToDecimal(text, -1.2345e-61 * (k + 1), 400));
  EXPECT_NEAR(Difference(text, base, 400), 3e-60, 1e-100);
  EXPECT_TRUE(IsDeepDecimal(text));

  for (std::string bad : {"nan", "1e", "0x1p3", "", "12a"}) {
    const std::string before = bad;
    EXPECT_FALSE(AddToDecimal(bad, 1.0, 200)) << before;
    EXPECT_EQ(bad, before);
  }
}

TEST(MpfrDeepPrecision, MovesTheCentreAndMakesItsReference) {
  MpfrDeepPrecision precision;
  DeepLocation view{"0", "1", 1e-50, 0, {}};
  ASSERT_TRUE(precision.MoveCentre(view, {2.5e-51, -1e-51}));
  EXPECT_EQ(Difference(view.centreRe, "0", 300), 2.5e-51);
  EXPECT_EQ(Difference(view.centreIm, "1", 300), -1e-51);
  DeepReference reference;
  ASSERT_TRUE(precision.MakeReference(view, 64, 36, 36, 1000, reference));
  EXPECT_EQ(reference.limit, 1000);
  EXPECT_GT(reference.orbit.Size(), 100u);
  EXPECT_EQ(reference.centreIm, 1.0);
  EXPECT_TRUE(reference.Covers(1000));
  DeepLocation broken{"one", "1", 1e-50, 0, {}};
  EXPECT_FALSE(precision.MoveCentre(broken, {1e-51, 0.0}));
  EXPECT_EQ(broken.centreRe, "one");
  EXPECT_FALSE(precision.MakeReference(broken, 64, 36, 36, 1000, reference));
}

}  // namespace
