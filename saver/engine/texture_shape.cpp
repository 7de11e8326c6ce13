/*
 * Computes procedural textures from an escaped point's angle a and smoothing fraction f, or from
 * its final z where a shape is placed by the sine. TextureShape picks one function by the Shape
 * setting and returns its height, plus a solid mask where the shape has one. The functions read
 * only their arguments and the frame's settings, so a point's value does not depend on the points
 * before it. Only Branches carries state, a running product that lasts for one evaluation.
 */
#include "engine/texture_shape.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "maths/lane_maths.h"

namespace {

constexpr float kPiF = 3.14159265358979f;
constexpr double kPi = 3.14159265358979323846;

// Angular coordinate: a, moved by half a period unless HalfShift is on.
float AngleCoordinate(const TextureSettings& s, float a) {
  float a2 = a;
  if (!s.HalfShift) {
    a2 += 1.0f;
    // Wraps the moved value back into (-1, 1]: 0.25 becomes 1.25 and then -0.75, while -0.5 simply
    // becomes 0.5.
    if (a2 > 1.0f) a2 -= 2.0f;
  }
  return a2;
}

// Sine coordinate: the sine of the final z's argument folded to (-0.5, 0.5].
// The final z of a high-degree map can be far beyond single precision's
// range, so its sine is taken in double.
float SineCoordinate(const TextureSettings& s, double zx, double zy) {
  const auto sine = static_cast<float>(zy / std::sqrt(zx * zx + zy * zy));
  // The sign of zy picks the half and the sine the place in it. For z = (3, 4) the sine is 0.8 and
  // us is 0.1, which the half-period move below turns into 0.6 and wraps to -0.4.
  float us = (zy >= 0.0 ? 0.5f : -0.5f) - 0.5f * sine;
  if (!s.HalfShift) {
    us += 0.5f;
    if (us > 0.5f) us -= 1.0f;
  }
  return us;
}

// Rounded dot profile: 1 inside the flat core, a half cosine down to 0 at R.
float Bump(float r, float R, float F) {
  // Testing the core first matters: with FlatSize 1, F equals R and the division by R - F is never
  // reached. Ramp relies on the same order.
  if (r < F) return 1.0f;
  if (r < R) return (1.0f - maths::Cos(kPiF * (R - r) / (R - F))) / 2.0f;
  return 0.0f;
}

// Flat dot profile: 0 inside the core, a linear ramp up to 1 at R.
float Ramp(float r, float R, float F) {
  if (r < F) return 0.0f;
  if (r < R) return (r - F) / (R - F);
  return 1.0f;
}

float AngularWaves(const ShadeContext& c, float a, float f) {
  // w runs from 0 at f = 0 to 1 at f = 1 and blends two waves: a single one around the full angle
  // at the start of the band, and degree of them at its end.
  const float w = static_cast<float>((1.0 - maths::Cos(kPi * f)) / 2.0);
  const float a1 = (a + 1.0f) / 2.0f;
  return w * (1.0f + maths::Cos(2.0f * kPiF * c.degree * a1)) / 2.0f +
         (1.0f - w) * (1.0f - maths::Cos(2.0f * kPiF * a1)) / 2.0f;
}

float Dots(const ShadeContext& c, int shape, float a, float f, double zx, double zy) {
  const TextureSettings& s = c.settings;
  const float o = s.Look3D ? s.ShapeSize * 0.02f : 0.0f;
  // R gives up the offset o, so the displaced discs still fit the unit cell: with ShapeSize 1, o
  // is 0.02 and R is 0.48, and the two add up to 0.5.
  const float R = s.ShapeSize / 2.0f - o;
  const float F = s.FlatSize * R;
  float u;
  float v;
  if (shape == kShapeSineDots) {
    u = SineCoordinate(s, zx, zy);
    v = f - 0.5f;
  } else {
    const DotPowers taken = DotPowersOf(a, f);
    float p = taken.angle;
    // DotPowersOf works on |a|, so the sign has to return before the half-period move, which
    // follows the same rule as AngleCoordinate.
    if (a < 0.0f) p = -p;
    if (!s.HalfShift) {
      p += 1.0f;
      if (p > 1.0f) p -= 2.0f;
    }
    u = p / 2.0f;
    v = taken.band - 0.5f;
  }
  if (s.Look3D) {
    // A highlight and a shadow disc offset along the diagonal.
    const float b = s.BumpOut;
    const float r1 = std::sqrt((u + o) * (u + o) + (v + o) * (v + o));
    const float r2 = std::sqrt((u - o) * (u - o) + (v - o) * (v - o));
    // Outside both discs this is b. The first disc's core alone lowers it to 0, the second's alone
    // raises it to 1, and where both cores overlap it is 1 - b, so a BumpOut of 0.85 gives 0.15
    // there.
    return b * (1.0f - Bump(r1, R, F)) + (1.0f - b) * Bump(r2, R, F);
  }
  return Ramp(std::sqrt(u * u + v * v), R, F);
}

float Straws(const ShadeContext& c, float a, float f) {
  const TextureSettings& s = c.settings;
  const float W = (1.0f - s.FlatSize) * s.ShapeSize / 2.0f;
  const float o = s.ShapeSize * 0.02f;
  const float u = AngleCoordinate(s, a) / 2.0f;
  // h rises from 0 to 1 across the band, and the straw's half width shrinks with it, so the straw
  // is widest at f = 0 and closes to a point at f = 1.
  const float h = maths::Pow(1.0f - maths::Pow(1.0f - f, 1.2f), 0.9f);
  if (!s.Look3D) {
    const float hw = (1.0f - h) / 2.0f;
    if (!(std::fabs(u) < hw)) return 1.0f;
    float k = 1.0f;
    // This is h / W, and the side factor below is dist / W: the straw fades in over a width W from
    // its base and its sides. With FlatSize 1, W is 0, neither test passes and nothing is divided
    // by it.
    if (W > h) k = 1.0f - (W - h) / W;
    const float dist = hw - std::fabs(u);
    if (W > dist) k *= 1.0f - (W - dist) / W;
    return 1.0f - k;
  }
  const float b = s.BumpOut;
  // T starts at the resting level b. The first straw adds at most 1 - b and the second removes at
  // most b, which keeps T in [0, 1] for a BumpOut in that range.
  float T = b;
  // Highlight straw.
  const float u1 = u - o;
  const float h1 = h - o;
  const float hw1 = (1.0f - o - h) * (0.5f - o);
  if (std::fabs(u1) < hw1 && h1 > o) {
    float k = 1.0f - b;
    if (W + o > h1) k *= 1.0f - (W + o - h1) / W;
    const float dist = hw1 - std::fabs(u1);
    if (W > dist) k *= 1.0f - (W - dist) / W;
    T += k;
  }
  // Shadow straw.
  const float u2 = u + o;
  const float hw2 = (1.0f - 2.0f * o - h) * (0.5f - o);
  if (std::fabs(u2) < hw2) {
    float k = -b;
    if (W > h && h > 0.0f) k *= 1.0f - (W - h) / W;
    const float dist = hw2 - std::fabs(u2);
    if (W > dist) k *= 1.0f - (W - dist) / W;
    T += k;
  }
  return T;
}

float Rings(const ShadeContext& c, float f) {
  const TextureSettings& s = c.settings;
  // The lower bound keeps the ramp at the end, which divides by 2W, finite when FlatSize is 1.
  const float W = std::max((1.0f - s.FlatSize) * s.ShapeSize, 0.01f);
  // BumpOut 0.5 gives the exponent 1 and leaves f unchanged. At 0.85 the exponent is about 3.4, so
  // the ring's lowest point, q = 0.5, moves from f = 0.5 to about 0.82.
  const float q = maths::Pow(std::max(f, 0.0f), maths::Exp((s.BumpOut - 0.5f) * 3.5f));
  float T = (1.0f + maths::Cos(2.0f * kPiF * q)) / 2.0f;
  if (s.Look3D) return maths::Pow(T, maths::Pow(2.0f, 6.0f * s.ShapeSize - 3.0f));
  if (T < s.ShapeSize - W) return 0.0f;
  if (T > W + s.ShapeSize) return 1.0f;
  return (T - (s.ShapeSize - W)) / (2.0f * W);
}

float Petals(const ShadeContext& c, float a, float f) {
  const TextureSettings& s = c.settings;
  const float d = c.degree;
  const float wRaw = (1.0f - maths::Cos(kPiF * f)) / 2.0f;
  const float w = std::max(wRaw, 0.0f);
  float a6 = a + 1.0f;
  if (c.code == 1) a6 -= 0.5f;
  if (a6 > 1.0f) a6 -= 2.0f;
  a6 /= 2.0f;
  // p falls from 1 to 0 across the band. At p = 1 all petals share the centre 0 and the full
  // ShapeSize; at p = 0 they have spread apart and each is ShapeSize / d wide. For d = 2 the
  // centres end at -0.25 and 0.25.
  const float p = (1.0f - wRaw) * (1.0f - wRaw);
  const float width = (s.ShapeSize / d - s.ShapeSize) * (1.0f - p) + s.ShapeSize;
  const float hw = width / 2.0f;
  const float flatPower = maths::Exp((s.FlatSize - 0.5f) * 1.5f);
  // The added 0.005 keeps the edge width lim above 0 when FlatSize is 1, since the flat profile
  // divides by it.
  const float m = (1.0f - s.FlatSize) * 0.1f + 0.005f;
  const float lim = (1.0f - w) * 2.0f * m + m * w;
  const int petals = static_cast<int>(d);
  // The exact 1 doubles as the mark for no petal here: only a petal can lower it, and where petals
  // overlap the lowest value wins.
  float T = 1.0f;
  for (int i = 0; i < petals; ++i) {
    const float centre = (static_cast<float>(i) / d + 1.0f / (2.0f * d) - 0.5f) * (1.0f - p);
    if (!(centre - hw < a6 && a6 < centre + hw)) continue;
    float value;
    if (s.Look3D) {
      const float q = maths::Pow((a6 - centre) / hw / 2.0f + 0.5f, flatPower);
      value = 1.0f - maths::Cos(kPiF * (q - 0.5f));
    } else {
      const float dist = std::min(a6 - (centre - hw), (centre + hw) - a6);
      value = dist < lim ? 1.0f - dist / lim : 0.0f;
    }
    T = std::min(T, value);
  }
  // Between the petals the surface sits at the BumpOut level; a low BumpOut
  // turns the petals inside out.
  if (T == 1.0f) return s.BumpOut;
  return s.BumpOut < 0.5f ? 1.0f - T : T;
}

float Squares(const ShadeContext& c, float u, float v) {
  const TextureSettings& s = c.settings;
  const float k = s.FlatSize * s.ShapeSize;
  const float B = s.BumpOut;
  // inner and outer are margins from the cell's edge. With ShapeSize 1, FlatSize 0.1 and BumpOut
  // 0.85 they are 0.45 and 0, and top is 0; at u = 0.225, v = 0.5 the slope is half way, giving
  // 0.425.
  const float inner = (1.0f - k) / 2.0f;
  const float outer = (1.0f - s.ShapeSize) / 2.0f;
  const float top = B <= 0.5f ? 1.0f : 0.0f;
  if (inner < u && u < 1.0f - inner && inner < v && v < 1.0f - inner) return top;
  if (outer < u && u < 1.0f - outer && outer < v && v < 1.0f - outer) {
    const float du = std::min(u - outer, (1.0f - outer) - u);
    const float dv = std::min(v - outer, (1.0f - outer) - v);
    return std::min(du, dv) / (inner - outer) * (top - B) + B;
  }
  return B;
}

float Waves(const ShadeContext& c, float u, float v) {
  const TextureSettings& s = c.settings;
  const float nU = std::trunc((1.0f - s.ShapeSize) * (1.0f - s.ShapeSize) * 8.0f + 1.25f);
  const float nV = std::trunc(s.Order * 5.0f);
  // Without bands across v, the wave count along u doubles instead, from nU at v = 0 to 2 nU at v
  // = 1.
  const float g = nV == 0.0f ? maths::Pow(2.0f, v) : 1.0f;
  const float p =
      maths::Pow((1.0f + maths::Cos(2.0f * kPiF * nU * u * g)) / 2.0f, s.BumpOut * 1.75f + 0.125f);
  if (nV == 0.0f) return p;
  // nV is whole, so sn is -1 at both v = 0 and v = 1. The result there is 1 in 3D and 0 otherwise
  // whatever p is, and both ends of the band agree.
  const float sn = maths::Sin(2.0f * kPiF * nV * v + 1.5f * kPiF);
  if (s.Look3D) return 1.0f - (sn + 1.0f) * (1.0f - p) / 2.0f;
  return (sn + 1.0f) * p / 2.0f;
}

TextureSample SineBand(const ShadeContext& c, float u, float v) {
  const TextureSettings& s = c.settings;
  const float w = maths::Pow(s.ShapeSize, 0.25f) * s.FlatSize / 2.0f;
  const float vv = maths::Pow(std::max(v, 0.0f), 0.85f);
  // The amplitude leaves room for the line's thickness: with FlatSize 0.1, sn stays within 0.05 to
  // 0.95, and w is at most 0.05 for a ShapeSize up to 1.
  const float sn = maths::Sin(2.0f * kPiF * u) * (1.0f - s.FlatSize) / 2.0f + 0.5f;
  TextureSample out;
  out.solid = 1.0f;
  float m;
  if (std::fabs(sn - vv) < w) {
    out.solid = 0.0f;
    // m runs from 0 on one side of the line through 0.5 at its middle to 1 on the other side. T is
    // therefore 1 at both sides and 0 at m = 0.25, off the middle.
    m = sn > vv ? (1.0f - (sn - vv) / w) / 2.0f : ((vv - sn) / w) / 2.0f + 0.5f;
  } else {
    m = s.BumpOut;
  }
  out.T = (1.0f + maths::Cos(2.0f * kPiF * std::sqrt(m))) / 2.0f;
  return out;
}

float Grain(float a, float f) {
  // Integer hash of the two coordinates quantised to 16 bits.
  const auto A = static_cast<std::uint32_t>(
      static_cast<std::int64_t>(std::trunc(std::fmod(a + 1.5, 1.0) * 65536.0)));
  const auto B = static_cast<std::uint32_t>(
      static_cast<std::int64_t>(std::trunc(std::fmod(f + 1.0, 1.0) * 65536.0)));
  // Both inputs are below 65536, so the product stays under 2^32 and does not wrap. For a = 0 and
  // f = 0, A is 32768 and B is 0; h is 16016 and the result is about 0.68.
  const std::uint32_t h = ((A ^ B) * 28001u) % 23531u;
  return static_cast<float>(h) / 23531.0f;
}

// Gives the value Dots has for kShapeSineDots with Look3D off, whatever Look3D is set to.
float PlainDots(const ShadeContext& c, float f, double zx, double zy) {
  const TextureSettings& s = c.settings;
  const float R = s.ShapeSize / 2.0f;
  const float F = s.FlatSize * R;
  const float us = SineCoordinate(s, zx, zy);
  const float v = f - 0.5f;
  return Ramp(std::sqrt(us * us + v * v), R, F);
}

// Branching straws (shape 9) and circles (shape 12): a tree of elements whose
// scale halves at every level, the first level largest and in front.
class Branches {
 public:
  Branches(const ShadeContext& c, int shape, float u, float v)
      : s_(c.settings),
        straw_(shape == kShapeStrawBranches),
        u_(u),
        top_(1.0f - std::max(v, 0.0f)) {
    float o = s_.Order;
    if (!straw_) o = o * o * o;
    // A_ is 2^L - 1, where L is the number of levels Evaluate draws: Order 0.5 gives 15 and four
    // levels for straws, but 7 and three for circles, whose order is cubed first.
    A_ = maths::Pow(2.0f, std::trunc(4.0f * o + 0.5f) + 2.0f) - 1.0f;
    widthScale_ = s_.ShapeSize * 1.89f + 0.1f;
    strawPower_ = 1.45f - s_.FlatSize * 1.3f;
    const float g = s_.Look3D ? s_.BumpOut * s_.BumpOut / 2.0f : std::sqrt(s_.BumpOut) / 2.0f;
    strawFloor_ = 0.5f - g;
    profilePower_ = s_.BumpOut * 2.1f + 0.1f;
    // Circles are divided by this along X, so it must not reach 0; small values squeeze them into
    // narrow ellipses.
    circleFlat_ = std::max(s_.FlatSize / 2.0f, 0.005f);
    circleRadius_ = s_.ShapeSize * A_ / 2.0f;
  }

  float Evaluate() {
    const float m = std::trunc(s_.ShapeSize * 4.0f + 2.0f);
    const bool wide = widthScale_ >= 1.0f;
    // Order is depth here, since in 3D the first element with any effect ends the search. P_ is
    // not reset, so an object serves one evaluation.
    if ((wide && Apply(-0.5f, 0.0f, 1.0f)) || Apply(0.5f, 0.0f, 1.0f) ||
        (wide && Apply(1.5f, 0.0f, 1.0f))) {
      return Result();
    }
    float scale = 0.5f;
    float threshold = 2.0f;
    for (int level = 2; level <= 6; ++level, scale /= 2.0f, threshold *= 2.0f) {
      if (!(A_ > threshold)) break;
      // Places the level so that it continues the next finer one across the band edge: at scale
      // 0.5, Y is 3 at v = 0, and at scale 0.25 it is 3 at v = 1.
      const float cy = -(1.0f - scale);
      const float last = m * scale + 1.0f - scale / 2.0f;
      // The row starts and ends m elements beyond the unit cell, because elements can be wider
      // than their spacing and reach in from outside.
      for (float cx = scale / 2.0f - m * scale; cx <= last; cx += scale) {
        if (Apply(cx, cy, scale)) return Result();
      }
    }
    return Result();
  }

 private:
  // Multiplies in one element; true when the front element hides the rest.
  bool Apply(float cx, float cy, float scale) {
    P_ *= 1.0f - Element(cx, cy, scale);
    return s_.Look3D && P_ != 1.0f;
  }

  float Element(float cx, float cy, float scale) const {
    const float X = (u_ - cx) / scale;
    const float Y = (top_ - cy) / scale;
    if (straw_) {
      // Y / A <= 1 over the levels in use, so with a positive power the straw
      // is never wider than widthScale_: elements that far off add nothing.
      if (strawPower_ > 0.0f && !(std::fabs(X) < widthScale_)) return 0.0f;
      const float p = maths::Pow(Y / A_, strawPower_);
      const float hw = p * widthScale_;
      if (!(std::fabs(X) < hw)) return 0.0f;
      const float t = (hw - std::fabs(X)) / hw;
      const float profile =
          (1.0f - maths::Cos(kPiF * t)) / 2.0f * (1.0f - strawFloor_) + strawFloor_;
      return maths::Pow(1.0f - p, 1.33f) * maths::Pow(profile, profilePower_);
    }
    const float dx = X / circleFlat_;
    const float dy = Y - circleRadius_;
    const float r = std::sqrt(dx * dx + dy * dy);
    if (!(r < circleRadius_)) return 0.0f;
    const float q = r / circleRadius_;
    if (s_.BumpOut > 0.25f) return 1.0f - (s_.BumpOut - 0.25f) * q * 1.33f;
    // The 0.01 keeps the centre of the circle above 0, so in 3D it still hides the elements behind
    // it.
    return (0.25f - s_.BumpOut) * q * 3.99f + 0.01f;
  }

  float Result() const {
    float k = 1.0f - P_;
    // Raises the effect by up to 1.6 times at FlatSize 1, which is why k is capped below.
    if (s_.FlatSize > 0.6f) k *= (s_.FlatSize - 0.6f) * 1.5f + 1.0f;
    return 1.0f - std::min(k, 1.0f);
  }

  const TextureSettings& s_;
  bool straw_;
  float u_;
  float top_;
  float A_ = 0.0f;
  float widthScale_ = 0.0f;
  float strawPower_ = 0.0f;
  float strawFloor_ = 0.0f;
  float profilePower_ = 0.0f;
  float circleFlat_ = 0.0f;
  float circleRadius_ = 0.0f;
  float P_ = 1.0f;
};

}  // namespace

DotPowers DotPowersOf(float a, float f) {
  return {maths::Pow(std::fabs(a), 0.9f), maths::Pow(f, 0.85f)};
}

TextureSample TextureShape(const ShadeContext& context, float a, float f, double zx, double zy) {
  const int shape = context.settings.Shape;
  TextureSample out;
  switch (shape) {
    case kShapeAngularWaves:
      out.T = AngularWaves(context, a, f);
      break;
    case kShapeSineDots:
    case kShapeDots:
      out.T = Dots(context, shape, a, f, zx, zy);
      break;
    case kShapeStraws:
      out.T = Straws(context, a, f);
      break;
    case kShapeRings:
      out.T = Rings(context, f);
      break;
    case kShapePetals:
      out.T = Petals(context, a, f);
      break;
    case kShapeSquares:
    case kShapeStrawBranches:
    case kShapeWaves:
    case kShapeSineBand:
    case kShapeCircleBranches: {
      // These shapes take the angle as a cell coordinate in [0, 1] rather than a signed one.
      const float u = (AngleCoordinate(context.settings, a) + 1.0f) / 2.0f;
      if (shape == kShapeSquares) {
        out.T = Squares(context, u, f);
      } else if (shape == kShapeWaves) {
        out.T = Waves(context, u, f);
      } else if (shape == kShapeSineBand) {
        // The whole sample is taken because this shape supplies its own solid mask; the others
        // leave solid at 0.
        out = SineBand(context, u, f);
      } else {
        out.T = Branches(context, shape, u, f).Evaluate();
      }
      break;
    }
    case kShapeGrain:
      out.T = Grain(a, f);
      break;
    case kShapePlainDots:
      out.T = PlainDots(context, f, zx, zy);
      break;
    default:  // none, the light tone, 14..21: no texture
      break;
  }
  return out;
}
