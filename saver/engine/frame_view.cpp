/*
 * Gathers what a slice needs into one value: the location is copied and its steps computed once,
 * while planes, evaluator, settings and texture stay pointers that must outlive the view.
 */
#include "engine/frame_view.h"

FrameView MakeFrameView(PixelBuffers* planes, const EscapeEvaluator& evaluator,
                        const FractalLocation& location, double referenceHeight,
                        const RenderSettings& settings, const TextureSettings& texture) {
  FrameView view;
  view.planes = planes;
  view.evaluator = &evaluator;
  view.settings = &settings;
  view.texture = &texture;
  view.location = location;
  view.steps = ComputePixelSteps(location, referenceHeight);
  view.limit = location.Limit;
  view.code = location.Function;
  view.julia = location.Julia;
  return view;
}
