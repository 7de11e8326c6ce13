#include "engine/surface_shade.h"

#include <cmath>

#include "engine/escape_evaluator.h"
#include "engine/fractal_location.h"
#include "engine/texture_shape.h"
#include "maths/lane_maths.h"

namespace {

constexpr float kLn10F = 2.30258509f;
constexpr float kTrapRadiusFloat = static_cast<float>(kTrapRadius);

struct Vec3 {
  float x;
  float y;
  float z;
};

// Scales v to unit length unless it has none. The length is taken in double:
// at deep zooms the components are products of tiny steps whose squares
// would underflow in single precision.
Vec3 Normalised(Vec3 v) {
  const double length = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                                  static_cast<double>(v.z) * v.z);
  if (length == 0.0) return v;
  const double inverse = 1.0 / length;
  return {static_cast<float>(v.x * inverse), static_cast<float>(v.y * inverse),
          static_cast<float>(v.z * inverse)};
}

// Normal of the height field from the point and its two half-step neighbours.
// The plane offsets are taken in double before rounding: a half pixel at a
// deep zoom is far below single precision's resolution of the coordinates.
Vec3 ReliefNormal(const ShadePoint& p, const ShadeLogs& logs, const ShadeNeighbours& n) {
  const float h0 = logs.height;
  const Vec3 toRow{static_cast<float>(n.row.x - p.x), static_cast<float>(n.row.y - p.y),
                   logs.rowHeight - h0};
  const Vec3 toColumn{static_cast<float>(n.column.x - p.x), static_cast<float>(n.column.y - p.y),
                      logs.columnHeight - h0};
  Vec3 normal{toRow.y * toColumn.z - toRow.z * toColumn.y,
              toRow.z * toColumn.x - toRow.x * toColumn.z,
              toRow.x * toColumn.y - toRow.y * toColumn.x};
  normal.z *= 0.25f;
  return Normalised(normal);
}

// Normal of the hemisphere standing on the circle trap.
Vec3 TrapNormal(float zx, float zy) {
  const float r2 = kTrapRadiusFloat * kTrapRadiusFloat - zx * zx - zy * zy;
  // A trapped z lies inside the trap; rounding must not make the root NaN.
  const float height = 2.0f * std::sqrt(r2 > 0.0f ? r2 : 0.0f);
  return Normalised({zx / kTrapRadiusFloat, zy / kTrapRadiusFloat, height});
}

// Unit vector from the surface point to a light.
Vec3 TowardLight(float lx, float ly, float lz, float px, float py, float h0) {
  const Vec3 v{lx - px, ly - py, lz - h0};
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / length, v.y / length, v.z / length};
}

}  // namespace

ShadeLogs ShadeLogsOf(const ShadeContext& context, const ShadePoint& point,
                      const ShadeNeighbours& neighbours) {
  ShadeLogs logs;
  // The angle in double: the final z of a high-degree map can overflow a float.
  logs.angle = ShadeAngle(maths::Atan2(point.zy, point.zx));
  const float mu = ShadeMu(point.count, point.frac);
  logs.height = -maths::Log(mu);
  const float depth = ShadeDepth(mu, point.maxIt);
  logs.depthLog = maths::Log(depth + 10.0f);
  logs.contrastCurve = maths::Pow(1.0f - depth, context.settings.ContrastPow);
  if (context.needsNeighbours) {
    logs.rowHeight = -maths::Log(ShadeMu(neighbours.row.count, neighbours.row.frac));
    logs.columnHeight = -maths::Log(ShadeMu(neighbours.column.count, neighbours.column.frac));
  }
  return logs;
}

float Shade(const ShadeContext& context, ShadeStatistics& statistics, const ShadePoint& point,
            const ShadeNeighbours& neighbours, float& frac) {
  const ShadeLogs logs = ShadeLogsOf(context, point, neighbours);
  const ShadeTone tone = ShadeToneOf(context, statistics, point, neighbours, logs);
  return FinishShade(context, tone, maths::Pow(tone.T, tone.e), frac);
}

ShadeTone ShadeToneOf(const ShadeContext& context, ShadeStatistics& statistics,
                      const ShadePoint& point, const ShadeNeighbours& neighbours,
                      const ShadeLogs& logs) {
  const TextureSettings& s = context.settings;
  const float a = logs.angle;
  const float h0 = logs.height;

  float light = 1.0f;
  if (s.Light3D) {
    // A trapped z lies within the trap's radius: single precision holds it.
    const Vec3 normal = context.code == kCircleTrapFunction
                            ? TrapNormal(static_cast<float>(point.zx), static_cast<float>(point.zy))
                            : ReliefNormal(point, logs, neighbours);
    const float px = static_cast<float>(point.x) * context.positionScale;
    const float py = static_cast<float>(point.y) * context.positionScale;
    const Vec3 l1 = TowardLight(context.light1X, context.light1Y, 12.0f, px, py, h0);
    const double d1 = static_cast<double>(normal.x) * l1.x + static_cast<double>(normal.y) * l1.y +
                      static_cast<double>(normal.z) * l1.z;
    light = 0.0f;
    const bool twoLights = s.NumLights > 1;
    if (twoLights) {
      const Vec3 l2 = TowardLight(context.light2X, context.light2Y, 1.0f, px, py, h0);
      const float d2 = normal.x * l2.x + normal.y * l2.y + normal.z * l2.z;
      if (d2 > 0.0f) light = static_cast<float>(d2 * 1.2);
    }
    if (d1 > 0.0) light = static_cast<float>(light + d1 * (twoLights ? 1.8 : 2.5));
    statistics.RaiseMaxRawLight(light);
    light *= static_cast<float>(statistics.LightNormaliser()) * 1.4f;
    if (light > 1.0f) light = 1.0f;
  }

  // Deep points (near the limit) get a flatter contrast curve.
  float e = 1.0f - (logs.depthLog - kLn10F);
  if (e < 0.05f) e = 0.05f;

  TextureSample texture{0.0f, 1.0f};
  if (s.Texture)
    texture = TextureShape(context, a, static_cast<float>(point.frac), point.zx, point.zy);
  float T = texture.T;

  float shadow = s.Shadow;
  if (s.Shape == kShapeLightTone) {
    // Shape 7 shows the light itself as the tone, at full light level.
    T = light;
    light = 0.0f;
    shadow = 0.0f;
  }

  ShadeTone tone;
  tone.T = T;
  tone.e = e;
  tone.contrast = ShadeContrast(s, logs.contrastCurve);
  tone.light = light;
  tone.shadow = shadow;
  tone.solid = texture.solid;
  return tone;
}

float FinishShade(const ShadeContext& context, const ShadeTone& tone, float toneCurve,
                  float& frac) {
  const TextureSettings& s = context.settings;
  float t = 1.0f - tone.contrast * toneCurve;
  // Written so that a NaN (from a non-finite height) lands on the low bound.
  t = t > 0.0f ? (t < 0.999f ? t : 0.999f) : 0.0f;
  float light = tone.light;
  light = light > 0.0f ? (light < 1.0f ? light : 1.0f) : 0.0f;
  const float shadow = tone.shadow;

  if (s.Texture || s.Light3D) {
    if (s.Solids) {
      frac = tone.solid * frac;
    } else {
      frac = frac + (1.0f - t) * s.StrawLength;
    }
  }

  const float S = (1.0f - shadow) + shadow * light;
  return t + (0.999f - t) * 0.9f * (1.0f - S) +
         static_cast<float>(std::trunc(static_cast<double>(S) * 10000.0));
}
