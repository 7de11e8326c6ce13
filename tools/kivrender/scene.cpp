#include "scene.h"

#include <algorithm>

FractalLocation FreshStartView(int width, int height, double referenceHeight) {
  FractalLocation view;
  // Pictures with a short side under about 235 pixels would need a zoom above
  // the largest a location may hold (and a location file can record); they
  // show the middle of the view instead.
  const double zoom = ClampZoom(3.0 * referenceHeight / std::min(width, height));
  view.Zoom = zoom;
  view.AValue = -0.6 - (width / 2) * zoom / referenceHeight;
  view.BValue = -(height / 2) * zoom / referenceHeight;
  return view;
}
