// The tone and finishing loops of batch_tone.h, written once over a lane set
// L. Included by batch_tone.cpp (one lane) and by the AVX2 and AVX-512 units
// after their target pragma, each with a lane set of its own. Every step is
// the operation ShadeToneOf or FinishShade takes, in the same order and the
// same precision: float where they compute in float, double where they widen.
// Branches become selects, so both sides are computed for every lane and the
// unused side thrown away; no side can trap (the build runs without floating
// point exceptions).
//
// The lane sets are in lane_set.h.
#pragma once

#include "engine/batch_tone.h"
#include "engine/lane_set.h"

namespace batch_tone::lanes {

inline constexpr float kLn10F = 2.30258509f;
inline constexpr float kPiF = 3.14159265358979f;

// The light of the relief at W points before the normaliser (ShadeToneOf's
// light with ReliefNormal and TowardLight).
template <class L>
typename L::F RawLight(const ToneConstants& c, const ToneColumns& in, int i, int count,
                       typename L::F height) {
  using F = typename L::F;
  using D = typename L::D;
  const D x = L::LoadD(in.x + i, count, 0.0);
  const D y = L::LoadD(in.y + i, count, 0.0);
  // The normal from the two half-step neighbours; the offsets in double.
  const F rowX = L::Narrow((x + c.rowHalfRe) - x);
  const F rowY = L::Narrow((y + c.rowHalfIm) - y);
  const F rowZ = L::LoadF(in.rowHeight + i, count, 1.0f) - height;
  const F colX = L::Narrow((x + c.colHalfRe) - x);
  const F colY = L::Narrow((y + c.colHalfIm) - y);
  const F colZ = L::LoadF(in.columnHeight + i, count, 1.0f) - height;
  F nx = rowY * colZ - rowZ * colY;
  F ny = rowZ * colX - rowX * colZ;
  F nz = rowX * colY - rowY * colX;
  nz = nz * 0.25f;
  {
    // Normalised: the length in double; a zero normal stays as it is.
    const D wx = L::Widen(nx);
    const D wy = L::Widen(ny);
    const D wz = L::Widen(nz);
    const D length = L::SqrtD(wx * wx + wy * wy + wz * wz);
    const D inverse = 1.0 / length;
    const auto zero = L::NarrowMask(length == 0.0);
    nx = zero ? nx : L::Narrow(wx * inverse);
    ny = zero ? ny : L::Narrow(wy * inverse);
    nz = zero ? nz : L::Narrow(wz * inverse);
  }
  const F px = L::Narrow(x) * c.positionScale;
  const F py = L::Narrow(y) * c.positionScale;
  // Toward the main light, at height 12.
  F vx = c.light1X - px;
  F vy = c.light1Y - py;
  F vz = 12.0f - height;
  F length = L::SqrtF(vx * vx + vy * vy + vz * vz);
  const D d1 = L::Widen(nx) * L::Widen(vx / length) + L::Widen(ny) * L::Widen(vy / length) +
               L::Widen(nz) * L::Widen(vz / length);
  F light = L::SplatF(0.0f);
  if (c.twoLights) {
    vx = c.light2X - px;
    vy = c.light2Y - py;
    vz = 1.0f - height;
    length = L::SqrtF(vx * vx + vy * vy + vz * vz);
    const F d2 = nx * (vx / length) + ny * (vy / length) + nz * (vz / length);
    light = d2 > 0.0f ? L::Narrow(L::Widen(d2) * 1.2) : light;
  }
  const D lit = L::Widen(light) + d1 * (c.twoLights ? 1.8 : 2.5);
  return L::NarrowMask(d1 > 0.0) ? L::Narrow(lit) : light;
}

// Bump of Dots: 1 inside the flat core, a half cosine down to 0 at the radius.
template <class L>
typename L::F Bump(const ToneConstants& c, typename L::F r) {
  using F = typename L::F;
  const F R = L::SplatF(c.dotRadius);
  const F flat = L::SplatF(c.dotFlat);
  if constexpr (L::W == 1) {
    // One lane takes the cosine only where it is used.
    if (r < flat) return 1.0f;
    if (!(r < R)) return 0.0f;
  }
  const F cosine = L::Narrow(L::M::Cos(L::Widen(kPiF * (R - r) / (R - flat))));
  const F slope = (1.0f - cosine) / 2.0f;
  return r < flat ? L::SplatF(1.0f) : (r < R ? slope : L::SplatF(0.0f));
}

// The dots placed by the angle, from the powers the batch took.
template <class L>
typename L::F DotsTexture(const ToneConstants& c, const ToneColumns& in, int i, int count) {
  using F = typename L::F;
  const F a = L::LoadF(in.angle + i, count, 0.0f);
  F p = L::LoadF(in.dotAngle + i, count, 0.0f);
  p = a < 0.0f ? -p : p;
  if (!c.halfShift) {
    p = p + 1.0f;
    p = p > 1.0f ? p - 2.0f : p;
  }
  const F u = p / 2.0f;
  const F v = L::LoadF(in.dotBand + i, count, 0.0f) - 0.5f;
  const F R = L::SplatF(c.dotRadius);
  const F flat = L::SplatF(c.dotFlat);
  if (c.look3D) {
    const float o = c.dotOffset;
    const float b = c.bumpOut;
    const F r1 = L::SqrtF((u + o) * (u + o) + (v + o) * (v + o));
    const F r2 = L::SqrtF((u - o) * (u - o) + (v - o) * (v - o));
    return b * (1.0f - Bump<L>(c, r1)) + (1.0f - b) * Bump<L>(c, r2);
  }
  const F r = L::SqrtF(u * u + v * v);
  return r < flat ? L::SplatF(0.0f) : (r < R ? (r - flat) / (R - flat) : L::SplatF(1.0f));
}

// The tones of m points; returns the brightest raw light (0 when none).
template <class L>
float Tones(const ToneConstants& c, const ToneColumns& in, int m, const ToneOutputs& out) {
  using F = typename L::F;
  constexpr int W = L::W;
  float brightest = 0.0f;
  for (int i = 0; i < m; i += W) {
    const int count = m - i < W ? m - i : W;
    F light = L::SplatF(1.0f);
    if (c.light3D) {
      light = RawLight<L>(c, in, i, count, L::LoadF(in.height + i, count, 1.0f));
      // Only a higher light raises the maximum, so the batch's brightest
      // point leaves what every point in turn would (a NaN never raises it).
      float raw[W];
      L::StoreF(raw, W, light);
      for (int k = 0; k < count; ++k) {
        if (raw[k] > brightest) brightest = raw[k];
      }
      light = light * c.lightScale;
      light = light > 1.0f ? L::SplatF(1.0f) : light;
    }
    // Deep points (near the limit) get a flatter contrast curve.
    F e = 1.0f - (L::LoadF(in.depthLog + i, count, 0.0f) - kLn10F);
    e = e < 0.05f ? L::SplatF(0.05f) : e;

    F T = L::SplatF(0.0f);
    F solid = L::SplatF(0.0f);
    switch (c.texture) {
      case kToneTextureOff:
        solid = L::SplatF(1.0f);
        break;
      case kToneTextureDots:
        T = DotsTexture<L>(c, in, i, count);
        break;
      case kToneTextureGiven:
        T = L::LoadF(in.textureT + i, count, 0.0f);
        solid = L::LoadF(in.textureSolid + i, count, 0.0f);
        break;
      default:
        break;
    }
    if (c.lightTone) {
      T = light;
      light = L::SplatF(0.0f);
    }
    L::StoreF(out.T + i, count, T);
    L::StoreF(out.e + i, count, e);
    L::StoreF(out.contrast + i, count,
              L::LoadF(in.contrastCurve + i, count, 0.0f) * c.contrastSpan + c.contrastLo);
    L::StoreF(out.light + i, count, light);
    L::StoreF(out.solid + i, count, solid);
  }
  return brightest;
}

// FinishShade over m points.
template <class L>
void Finish(const ToneConstants& c, const ToneOutputs& tones, const float* toneCurve, int m,
            float* frac, float* shades) {
  using F = typename L::F;
  constexpr int W = L::W;
  const float shadow = c.shadow;
  for (int i = 0; i < m; i += W) {
    const int count = m - i < W ? m - i : W;
    F t = 1.0f - L::LoadF(tones.contrast + i, count, 0.0f) * L::LoadF(toneCurve + i, count, 0.0f);
    // A NaN lands on the low bound.
    t = t > 0.0f ? (t < 0.999f ? t : L::SplatF(0.999f)) : L::SplatF(0.0f);
    F light = L::LoadF(tones.light + i, count, 0.0f);
    light = light > 0.0f ? (light < 1.0f ? light : L::SplatF(1.0f)) : L::SplatF(0.0f);
    if (c.textureOrLight) {
      F f = L::LoadF(frac + i, count, 0.0f);
      if (c.solids) {
        f = L::LoadF(tones.solid + i, count, 0.0f) * f;
      } else {
        f = f + (1.0f - t) * c.strawLength;
      }
      L::StoreF(frac + i, count, f);
    }
    const F S = (1.0f - shadow) + shadow * light;
    const F level = L::Narrow(L::TruncD(L::Widen(S) * 10000.0));
    L::StoreF(shades + i, count, t + (0.999f - t) * 0.9f * (1.0f - S) + level);
  }
}

}  // namespace batch_tone::lanes
