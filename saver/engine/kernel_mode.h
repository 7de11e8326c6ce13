#pragma once

// Which escape loop the batched kernels run. Auto picks the widest the CPU
// supports; the others force a loop (tests and benchmark ratios). A forced
// SIMD mode the CPU lacks falls back to the best mode below it.
enum class KernelMode { Auto, Scalar, Avx2, Avx512 };

// Process-wide. Set it before rendering starts, not while kernels run.
void SetKernelMode(KernelMode mode);
KernelMode RequestedKernelMode();

// The mode the batched kernels actually run now: never Auto.
KernelMode ActiveKernelMode();

// Whether this build and this CPU can run the mode (Auto and Scalar always).
bool KernelModeAvailable(KernelMode mode);

const char* KernelModeName(KernelMode mode);

// The exact shortcuts of the batched kernels (an orbit that repeats bit for
// bit never escapes; the main cardioid and the period-2 bulb of code 0 in
// Mandelbrot form never escape). On by default; they never change a count or
// a fraction. Process-wide, for benchmarks that time the bare loop.
void SetKernelShortcuts(bool on);
bool KernelShortcuts();
