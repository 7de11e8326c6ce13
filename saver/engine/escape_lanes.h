#pragma once
#include <cstdint>

// SIMD loops are built for x86-64 with GCC-compatible compilers; elsewhere the
// SIMD entry points run the scalar loop and report themselves unsupported.
// Only the two SIMD translation units are compiled for AVX2 / AVX-512 (by a
// target pragma), so the rest of the program stays baseline x86-64 and runs
// anywhere; the wider loops are chosen at run time from the CPU's features.
//
// 64-bit Windows aligns the stack to 16 bytes only, and the compiler cannot
// realign it there, so nothing in the SIMD loops may rely on 32- or 64-byte
// stack alignment: all their memory state lives in plain double arrays read
// and written with unaligned loads and stores, and mingw-w64's GCC spills
// vector registers with unaligned moves (checked on GCC 12: the objects hold
// no aligned vector move to or from the stack).
// Clang (the fuzzing build) does not take GCC's per-function target pragmas;
// it runs the scalar kernels, which give the same pictures.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define KIV_SIMD_KERNELS 1
#else
#define KIV_SIMD_KERNELS 0
#endif

// The escape loop over many points, as the batched kernels run it: the plain
// scalar loop, and SIMD loops that keep several vectors of points in flight
// and refill a lane with the next point as soon as its orbit is done. Every
// loop produces exactly what the scalar loop of IterateEscape produces: the
// count and the last z, before the extra iteration of the smoothing formula.
namespace escape_lanes {

struct Job {
  const double* xs = nullptr;  // the points
  const double* ys = nullptr;
  int n = 0;
  int code = 0;  // map 0..7 (callers map anything else to 0; code 100 never comes here)
  bool julia = false;
  double cre = 0.0;  // Julia constant
  double cim = 0.0;
  int maxIt = 1;             // > 0
  bool periodicity = false;  // stop orbits that repeat bit for bit (z stays exact)
  int* counts = nullptr;     // outputs, n each
  double* zre = nullptr;
  double* zim = nullptr;
};

void RunScalar(const Job& job);
void RunAvx2(const Job& job);    // only when Avx2Supported()
void RunAvx512(const Job& job);  // only when Avx512Supported()

bool Avx2Supported();
bool Avx512Supported();

// Finishes a loop that is known to repeat: z after `count` iterations equals z
// after `count - period` iterations, so the orbit never escapes. Moves z on to
// where it is after maxIt iterations and returns maxIt.
int FinishPeriodicOrbit(int code, double& x, double& y, double cx, double cy, std::int64_t count,
                        std::int64_t period, int maxIt);

// The escape loop from `count` iterations on, with the exact periodicity check.
int ContinueWithPeriodicity(int code, double& x, double& y, double cx, double cy, int count,
                            int maxIt);

}  // namespace escape_lanes
