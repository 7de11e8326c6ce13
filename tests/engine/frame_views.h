#pragma once
// A view for frame tests: the corner, height, map and form of a location.
#include "engine/frame_harness.h"

struct TestView {
  const char* name;
  double a, b, zoom;
  int function;
  bool julia;
  double jre, jim;
};

inline void ApplyView(FrameHarness& h, const TestView& v) {
  h.location.AValue = v.a;
  h.location.BValue = v.b;
  h.location.Zoom = v.zoom;
  h.location.Function = v.function;
  h.location.Julia = v.julia;
  h.location.xJulia = v.jre;
  h.location.yJulia = v.jim;
}
