#pragma once
#include <cstddef>

// One step of a point's delta about the reference, shared by the plain and
// the skipping loops so both give the same bits. The delta is rebased onto
// the reference's start first when the point (x = Z + d, |x|^2 = mag) came
// nearer zero than its delta, or when the reference has no more points.
inline void RebaseAndStep(const double* zr, const double* zi, std::size_t last, double xr,
                          double xi, double mag, double dcRe, double dcIm, double& dr, double& di,
                          std::size_t& m, int& rebases) {
  if (mag < dr * dr + di * di || m == last) {
    dr = xr;
    di = xi;
    m = 0;
    ++rebases;
  }
  const double tr = 2.0 * zr[m] + dr;
  const double ti = 2.0 * zi[m] + di;
  const double nr = tr * dr - ti * di + dcRe;
  const double ni = tr * di + ti * dr + dcIm;
  dr = nr;
  di = ni;
  ++m;
}
