#pragma once
#include "engine/deep_precision.h"

// DeepPrecision in GNU MPFR, for the Linux explorer.
class MpfrDeepPrecision final : public DeepPrecision {
 public:
  bool MakeReference(const DeepLocation& view, int width, int height, double referenceHeight,
                     int maxIt, DeepReference& out) override;
  bool MoveCentre(DeepLocation& view, Complex2 offset) override;
};

// text + offset in decimal, exact to bits of precision: enough digits that
// reading it back at that precision gives the same value. False when the
// text is not a number.
bool AddToDecimal(std::string& text, double offset, int bits);
