#pragma once
// The slow, honest oracle of deep zoom: the plain loop of the Mandelbrot form
// (z starts at c; count < maxIt escaped) with every operation in MPFR.
#include <mpfr.h>

#include <array>

#include "engine/escape_evaluator.h"

class DirectIteration {
 public:
  // The base point (decimal texts) at `bits` of precision.
  DirectIteration(const char* re, const char* im, int bits) {
    for (mpfr_ptr p : All()) mpfr_init2(p, bits);
    mpfr_set_str(baseRe_, re, 10, MPFR_RNDN);
    mpfr_set_str(baseIm_, im, 10, MPFR_RNDN);
  }
  ~DirectIteration() {
    for (mpfr_ptr p : All()) mpfr_clear(p);
  }
  DirectIteration(const DirectIteration&) = delete;
  DirectIteration& operator=(const DirectIteration&) = delete;

  // The count of c = base + (dr, di) 2^scale, the offset added exactly.
  int Count(double dr, double di, int maxIt, int scale = 0) {
    mpfr_set_d(t_, dr, MPFR_RNDN);
    mpfr_mul_2si(t_, t_, scale, MPFR_RNDN);
    mpfr_add(cr_, baseRe_, t_, MPFR_RNDN);
    mpfr_set_d(t_, di, MPFR_RNDN);
    mpfr_mul_2si(t_, t_, scale, MPFR_RNDN);
    mpfr_add(ci_, baseIm_, t_, MPFR_RNDN);
    mpfr_set(zr_, cr_, MPFR_RNDN);
    mpfr_set(zi_, ci_, MPFR_RNDN);
    int count = 0;
    for (;;) {
      const double a = mpfr_get_d(zr_, MPFR_RNDN);
      const double b = mpfr_get_d(zi_, MPFR_RNDN);
      if (a * a + b * b > kEscapeRadiusSquared || count >= maxIt) return count;
      ++count;
      mpfr_sqr(zr2_, zr_, MPFR_RNDN);
      mpfr_sqr(zi2_, zi_, MPFR_RNDN);
      mpfr_mul(t_, zr_, zi_, MPFR_RNDN);
      mpfr_mul_2ui(t_, t_, 1, MPFR_RNDN);
      mpfr_add(zi_, t_, ci_, MPFR_RNDN);
      mpfr_sub(zr_, zr2_, zi2_, MPFR_RNDN);
      mpfr_add(zr_, zr_, cr_, MPFR_RNDN);
    }
  }

 private:
  std::array<mpfr_ptr, 9> All() { return {cr_, ci_, zr_, zi_, zr2_, zi2_, t_, baseRe_, baseIm_}; }
  mpfr_t cr_, ci_, zr_, zi_, zr2_, zi2_, t_, baseRe_, baseIm_;
};
