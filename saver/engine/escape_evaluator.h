#pragma once
#include <atomic>
#include <cmath>

struct SurfaceShading;
struct DeepReference;

// Logarithms of a map's degree d, used by the smoothing formula.
struct DegreeLogs {
  int code;                // function code these belong to (100 shares d = 2)
  double lnDegree;         // ln(d)
  double ln2OverLnDegree;  // ln(2) / ln(d)
};

// The evaluation context of the kernels. Each user owns one: the frame
// renderer one shared by all its workers, each location finder its own.
//
// The Julia constant is written by the owner between rendering slices only.
// The degree cache is written by whichever worker first meets a new code; it
// points at immutable, process-wide entries and is swapped atomically, so no
// thread can see a code with another code's logarithms.
struct EscapeEvaluator {
  double juliaRe = 0.0;
  double juliaIm = 0.0;
  mutable std::atomic<const DegreeLogs*> degree{nullptr};  // last code seen; null at first
  // Texture and light of the escaped points, owned by the renderer and set
  // between frames; null shades every escaped point unlit (10000.999).
  SurfaceShading* shading = nullptr;
  // A view deeper than double (deep_reference.h), set between frames: the
  // points of the Mandelbrot form of z^2 + c are then offsets from its centre
  // and are perturbed about its reference. Null: the plain kernels.
  const DeepReference* deep = nullptr;

  EscapeEvaluator() = default;
  EscapeEvaluator(double re, double im) : juliaRe(re), juliaIm(im) {}
  EscapeEvaluator(const EscapeEvaluator& other)
      : juliaRe(other.juliaRe),
        juliaIm(other.juliaIm),
        degree(other.degree.load(std::memory_order_acquire)),
        shading(other.shading),
        deep(other.deep) {}
  EscapeEvaluator& operator=(const EscapeEvaluator& other) {
    juliaRe = other.juliaRe;
    juliaIm = other.juliaIm;
    degree.store(other.degree.load(std::memory_order_acquire), std::memory_order_release);
    shading = other.shading;
    deep = other.deep;
    return *this;
  }
};

// Kernel constants.
inline constexpr double kEscapeRadiusSquared = 400.0;  // strict: |z|^2 = 400 has not escaped
inline constexpr int kDefaultIterationLimit = 256;     // what a limit of 0 means
inline constexpr double kTrapRadius = 0.15;            // circle trap of code 100, centre 0
inline constexpr double kTrapFarLimit = 100.0;

// ln(ln(400)), computed once at start-up.
double LogLogEscapeRadiusSquared();

// The degree logarithms for a code, through the evaluator's cache. Codes
// outside 0..7 and 100 are iterated as code 0 and get its logarithms.
const DegreeLogs& DegreeLogsFor(const EscapeEvaluator& evaluator, int code);

// The smoothing fraction of an escaped orbit from the z after its one extra
// iteration: (L400 - ln(ln|z|)) / ln(d) + k + 1 - ln(2)/ln(d), with k = 1.
// Logarithms through maths/lane_maths.h, so every platform gets the same bits.
double EscapeFraction(double x, double y, const DegreeLogs& logs);

// |z|, the value EscapeFraction takes ln(ln(.)) of.
inline double EscapeModulus(double x, double y) { return std::sqrt(x * x + y * y); }
// A stand-in modulus for points that did not escape (its fraction is unused).
inline constexpr double kEscapeRadius = 20.0;

// Iterates the map of `code` from z0 = (x, y) with c = (x, y) (Mandelbrot
// form) or c = the evaluator's Julia constant (Julia form), until |z|^2 > 400
// or maxIt iterations (0 means 256). Returns the count; count < maxIt means
// escaped. The optional outputs receive the smoothing fraction (0 when not
// escaped) and the last z (after the one extra iteration when escaped).
// Code 100 iterates z^2 + c against the circle trap instead; its count < maxIt
// means trapped and its fraction is the distance from the trap centre / 0.15.
int IterateEscape(const EscapeEvaluator& evaluator, double x, double y, int maxIt, int code,
                  bool julia, double* frac = nullptr, double* zre = nullptr, double* zim = nullptr);

// The escape loop alone, for map codes 0..7 (others as 0): from z = (x, y)
// and c = (cx, cy), iterate while |z|^2 <= 400 and count < maxIt. Returns the
// count and leaves the last z in x, y. No extra iteration, no smoothing.
int EscapeLoop(int code, double& x, double& y, double cx, double cy, int maxIt);

// Continues an escape loop that has already made `count` iterations (the
// same loop as EscapeLoop, which starts it at 0).
int ContinueEscapeLoop(int code, double& x, double& y, double cx, double cy, int count, int maxIt);

// One application of the map of `code` (0..7, others as 0) without any test:
// the extra iteration taken after an escape.
void ApplyEscapeMap(int code, double& x, double& y, double cx, double cy);

// The circle-trap loop of code 100: returns the count (maxIt when not
// trapped) and leaves the last z in x, y and the last distance in dist.
int TrapLoop(double& x, double& y, double cx, double cy, int maxIt, double& dist);
