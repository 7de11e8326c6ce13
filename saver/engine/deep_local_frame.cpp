#include "engine/deep_local_frame.h"

FractalLocation DeepLocalFrame(const FractalLocation& ordinary, double deepZoom, int width,
                               int height, double referenceHeight) {
  FractalLocation local = ordinary;
  local.Zoom = deepZoom;
  const PixelSteps steps = ComputePixelSteps(local, referenceHeight);
  const double halfW = width / 2;
  const double halfH = height / 2;
  local.AValue = -(halfW * steps.column.re + halfH * steps.row.re);
  local.BValue = -(halfW * steps.column.im + halfH * steps.row.im);
  return local;
}

Complex2 LocalFrameMiddle(const FractalLocation& local, int width, int height,
                          double referenceHeight) {
  return PixelToComplex(local, referenceHeight, width / 2, height / 2);
}

DeepScale DeepScaleOf(const DeepLocation& deep) {
  if (deep.zoomExponent == 0) return {deep.zoom, 0};
  const ZoomPower power = DeepZoomPower(deep);
  return {power.value, power.exponent};
}
