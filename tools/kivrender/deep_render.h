#pragma once
#include <cstddef>
#include <cstdint>

#include "frame_render.h"
#include "scene.h"

// Views deeper than double (the scene's DeepLocation): a reference orbit at
// the picture's centre in high precision and every pixel by perturbation,
// coloured as any frame. Built on Linux, where MPFR is; elsewhere the
// ordinary, clamped frame is drawn instead.
bool DeepRenderAvailable();

// Whether the scene is drawn deep: a deep view of the Mandelbrot form of
// z^2 + c (function 0), where deep rendering is available. Other maps and
// the Julia form are drawn at the clamped zoom.
bool DrawsDeep(const Settings& settings);

// What a deep frame cost, for the benchmark.
struct DeepFigures {
  double orbitMs = 0.0;   // the reference orbit
  double tableMs = 0.0;   // the table of skips
  bool skipped = false;   // whether the frame took the skips (they pay only deep enough)
  double pixelsMs = 0.0;  // every pixel's perturbed orbit
  double totalMs = 0.0;   // the whole frame, colouring included
  std::size_t orbitEntries = 0;
  int precisionBits = 0;
  int nucleusPeriod = 0;  // the period of the nucleus taken as reference; 0: the centre
  std::int64_t rebases = 0;
};

// Draws the scene's deep view at its location's Limit (not adapted), one
// sample a pixel, with the texture and the relief light; skipping iterations by bilinear approximation
// unless told not to (for the benchmark). The scene's ordinary location becomes the clamped
// view around the same centre, which is what readers without deep zoom
// draw from its file. No picture when stopped or when the centre is not a
// number.
FrameResult RenderDeep(Scene& scene, const FrameRequest& request, const ProgressReport& progress,
                       FrameStorage& storage, DeepFigures* figures = nullptr, bool skip = true);
