#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/deep_reference.h"
#include "frame_render.h"
#include "scene.h"

// Views deeper than double (the scene's DeepLocation), drawn by the ordinary
// band walk in the local frame around the deep centre, every point perturbed
// about a reference made in high precision before the frame starts. Built on
// Linux, where MPFR is; elsewhere the ordinary, clamped frame is drawn.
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
  double pixelsMs = 0.0;  // the band walk
  double totalMs = 0.0;   // the whole frame, colouring included
  std::size_t orbitEntries = 0;
  int precisionBits = 0;
  int nucleusPeriod = 0;     // the period of the nucleus taken as reference; 0: the centre
  std::int64_t rebases = 0;  // of every perturbed point of the walk
};

// The reference of the scene's deep view for a frame of the request's size
// at maxIt iterations, adding its costs to figures (may be null). False when
// the centre is not a number.
bool MakeFrameReference(const Settings& settings, const FrameRequest& request, int maxIt,
                        DeepReference& reference, DeepFigures* figures);

// After a deep frame: the scene's ordinary location becomes the clamped view
// around the same centre at the frame's limit, which is what readers without
// deep zoom draw from its file, and the deep lines are filed beside it.
void FileClampedView(Settings& settings, const FrameRequest& request, int limit);

// One deep frame (RenderFrame with the request's deep figures and skips).
FrameResult RenderDeep(Scene& scene, const FrameRequest& request, const ProgressReport& progress,
                       FrameStorage& storage, DeepFigures* figures = nullptr, bool skip = true);
