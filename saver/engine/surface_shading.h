#pragma once
#include "engine/escape_evaluator.h"
#include "engine/fractal_location.h"
#include "engine/shade_context.h"
#include "engine/shade_statistics.h"
#include "engine/surface_shade.h"

// The shading state a renderer owns: the constants of the current frame and
// the frame's light statistics. The renderer's evaluator points at it
// (EscapeEvaluator::shading), so every point evaluation of the frame is
// shaded through it. The context changes only between rendering slices
// (UpdateShadeContext when the settings, Rotate or the map change); the
// statistics are shared by the workers during a slice.
struct SurfaceShading {
  ShadeContext context;
  ShadeStatistics statistics;
};

// The shade of one escaped point with its two half-step neighbours evaluated
// here by the scalar kernel (when the context needs them). The single-point
// path; batched paths evaluate the neighbours themselves and call Shade.
float ShadeWithScalarNeighbours(const EscapeEvaluator& evaluator, SurfaceShading& shading,
                                const ShadePoint& point, Complex2 colStep, Complex2 rowStep,
                                bool julia, float& frac);
