#pragma once

// What follows the escape loop for a batch of points: the one extra
// iteration of every escaped orbit and, when asked, the smoothing fraction,
// over the whole batch at the width of the active kernel mode. Each lane
// takes ApplyEscapeMap's and EscapeFraction's operations, so the bits are
// theirs.
struct EscapeFinishJob {
  const double* xs = nullptr;  // the points: c in the Mandelbrot form
  const double* ys = nullptr;
  int n = 0;
  int code = 0;  // map code 0..7
  bool julia = false;
  double cre = 0.0;  // c in the Julia form
  double cim = 0.0;
  int maxIt = 0;
  const int* counts = nullptr;  // below maxIt: escaped
  double* zre = nullptr;        // the last z, moved on once where escaped
  double* zim = nullptr;
  double* fracs = nullptr;  // null: no fractions; else 0 where not escaped
  // LogLogEscapeRadiusSquared() and the map's DegreeLogs.
  double logLog400 = 0.0;
  double lnDegree = 0.0;
  double ln2OverLnDegree = 0.0;
};

void FinishEscapes(const EscapeFinishJob& job);

namespace escape_finish::wide {
void FinishAvx2(const EscapeFinishJob& job);
void FinishAvx512(const EscapeFinishJob& job);
}  // namespace escape_finish::wide
