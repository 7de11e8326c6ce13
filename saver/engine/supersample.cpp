#include "engine/supersample.h"

#include <algorithm>

SubSampleSteps SupersampleSteps(int n, Complex2 colStep, Complex2 rowStep) {
  const double spread = (n - 2) / 24.0 + 1.0;
  return {{colStep.re / n * spread, colStep.im / n * spread},
          {rowStep.re / n * spread, rowStep.im / n * spread}};
}

void AddSupersampleGrid(PointBatch& batch, int n, Complex2 point, Complex2 colStep,
                        Complex2 rowStep) {
  const SubSampleSteps sub = SupersampleSteps(n, colStep, rowStep);
  // Grid origin: the plain grid of spacing step / n starts at the pixel's
  // point and spans (n - 1) / n of a pixel. The widened grid keeps that
  // grid's centre, so its extra width is split evenly on both sides: the
  // origin moves back by (n - 1) / 2 times the widening of one sub-step along
  // each axis. Levels 1 and 2 are not widened and start at the point itself.
  const double half = (n - 1) * 0.5;
  const Complex2 widenCol{sub.column.re - colStep.re / n, sub.column.im - colStep.im / n};
  const Complex2 widenRow{sub.row.re - rowStep.re / n, sub.row.im - rowStep.im / n};
  const double ore = n > 2 ? point.re - half * widenCol.re - half * widenRow.re : point.re;
  const double oim = n > 2 ? point.im - half * widenCol.im - half * widenRow.im : point.im;
  for (int k = 0; k < n; ++k) {
    for (int i = 0; i < n; ++i) {
      batch.Add(
          {ore + i * sub.column.re + k * sub.row.re, oim + i * sub.column.im + k * sub.row.im});
    }
  }
}

SupersampledPixel ReduceSupersample(const FrameView& view, const PointBatch& batch, int first,
                                    int n) {
  const bool useShade = view.settings->NewSmoothing != 0;
  int sumL = 0;
  int maxL = 0;
  int escaped = 0;
  float sumTone = 0.0f;
  float sumMu = 0.0f;
  const int total = n * n;
  for (int i = first; i < first + total; ++i) {
    const int count = batch.Count(i);
    const float s = useShade ? batch.Shade(i) : -1.0f;
    const int level = static_cast<int>(s);  // truncates towards zero: -1 for inside
    sumL += level;
    maxL = std::max(maxL, level);
    sumTone += s - static_cast<float>(level);
    sumMu += static_cast<float>(count) + batch.Frac(i);
    if (count < view.limit) ++escaped;
  }
  SupersampledPixel result;
  result.coverage = static_cast<std::uint8_t>(
      static_cast<int>(static_cast<float>(escaped) * 255.0f / static_cast<float>(total) + 0.5f));
  const float mu = sumMu / static_cast<float>(total);
  result.count = static_cast<int>(mu);
  result.frac = mu - static_cast<float>(result.count);
  const int avgL = sumL / total;
  const int extra = ((maxL - avgL) * (200 / n)) / 100;
  result.shade = static_cast<float>(avgL + extra) + sumTone / static_cast<float>(total);
  return result;
}

int SupersamplePixel(const FrameView& view, PointBatch& scratch, int n, Complex2 point,
                     Complex2 colStep, Complex2 rowStep, std::uint8_t* coverage, float* frac,
                     float* shade) {
  if (n < 1) n = 1;
  scratch.Clear();
  AddSupersampleGrid(scratch, n, point, colStep, rowStep);
  const SubSampleSteps sub = SupersampleSteps(n, colStep, rowStep);
  scratch.Evaluate(view, view.limit, sub.column, sub.row);
  const SupersampledPixel result = ReduceSupersample(view, scratch, 0, n);
  if (coverage != nullptr) *coverage = result.coverage;
  if (frac != nullptr) *frac = result.frac;
  if (shade != nullptr) *shade = result.shade;
  return result.count;
}
