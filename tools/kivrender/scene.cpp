#include "scene.h"

#include <algorithm>

FractalLocation FreshStartView(int width, int height, double referenceHeight) {
  FractalLocation view;
  const double zoom = 3.0 * referenceHeight / std::min(width, height);
  view.Zoom = zoom;
  view.AValue = -0.6 - (width / 2) * zoom / referenceHeight;
  view.BValue = -(height / 2) * zoom / referenceHeight;
  return view;
}
