#pragma once
#include <cstdint>

#include "engine/frame_view.h"
#include "engine/point_batch.h"

// One supersampled pixel: the average of an n x n grid of sub-samples.
struct SupersampledPixel {
  int count = 0;              // trunc of the mean escape value (Limit when all inside)
  float frac = 0.0f;          // the mean's fraction
  float shade = 0.0f;         // mean light level raised towards the brightest, mean tone
  std::uint8_t coverage = 0;  // share of escaped sub-samples, 0..255
};

// Sub-sample spacing of level n: the pixel steps / n, widened by
// (n - 2) / 24 + 1 so larger grids reach a little past the pixel.
struct SubSampleSteps {
  Complex2 column;
  Complex2 row;
};
SubSampleSteps SupersampleSteps(int n, Complex2 colStep, Complex2 rowStep);

// Appends the n x n sub-sample points of the pixel at `point` (row by row).
void AddSupersampleGrid(PointBatch& batch, int n, Complex2 point, Complex2 colStep,
                        Complex2 rowStep);

// Averages the n x n evaluated sub-samples starting at batch index `first`.
SupersampledPixel ReduceSupersample(const FrameView& view, const PointBatch& batch, int first,
                                    int n);

// Replaces a pixel by the average of an n x n grid of sub-samples (n >= 1).
// point is the pixel's point; colStep and rowStep are the full pixel steps.
// Returns the count; coverage, frac and shade receive the other values
// (frac and shade may be null). scratch is reused buffer space.
int SupersamplePixel(const FrameView& view, PointBatch& scratch, int n, Complex2 point,
                     Complex2 colStep, Complex2 rowStep, std::uint8_t* coverage, float* frac,
                     float* shade);
