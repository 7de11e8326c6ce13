#include "engine/escaped_shade.h"

// No texture and no light: full light level, tone 0.999, frac unchanged.

bool ShadeNeedsNeighbours(const EscapeEvaluator&) { return false; }

float ShadeEscapedPoint(const EscapeEvaluator&, const EscapedPoint&, const EscapeSample*,
                        const EscapeSample*, double&) {
  return 10000.999f;
}
