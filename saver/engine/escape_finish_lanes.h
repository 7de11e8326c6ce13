// FinishEscapes written once over a lane set L (lane_set.h) and a map code.
// Both sides of the escaped test are computed for every lane and the unused
// side thrown away; a lane that did not escape may hold a NaN z (the interior
// shortcut), which no operation traps on.
#pragma once

#include "engine/escape_evaluator.h"
#include "engine/escape_finish.h"
#include "engine/escape_maps.h"
#include "engine/lane_set.h"

namespace escape_finish::lanes {

// In three passes over the batch: the iteration and the moduli, then each
// logarithm. Within a pass no vector waits on another, so the processor
// overlaps them; one pass with the whole chain (a square root, two
// logarithms and a division) per vector was slower.
template <class L, int Code>
void Finish(const EscapeFinishJob& job) {
  using D = typename L::D;
  constexpr int W = L::W;
  const escape_lanes::Job& loop = job.loop;
  const int n = loop.n;
  for (int i = 0; i < n; i += W) {
    const int count = n - i < W ? n - i : W;
    const auto escaped = L::WidenMask(L::LoadI(loop.counts + i, count, loop.maxIt) < loop.maxIt);
    const D x = L::LoadD(loop.zre + i, count, 0.0);
    const D y = L::LoadD(loop.zim + i, count, 0.0);
    const D cx = loop.julia ? L::SplatD(loop.cre) : L::LoadD(loop.xs + i, count, 0.0);
    const D cy = loop.julia ? L::SplatD(loop.cim) : L::LoadD(loop.ys + i, count, 0.0);
    D nx = x;
    D ny = y;
    escape_maps::Apply<Code>(nx, ny, x * x, y * y, cx, cy);
    nx = escaped ? nx : x;
    ny = escaped ? ny : y;
    L::StoreD(loop.zre + i, count, nx);
    L::StoreD(loop.zim + i, count, ny);
    if (job.fracs == nullptr) continue;
    // EscapeFraction's modulus; a stand-in where the orbit did not escape.
    const D modulus = L::SqrtD(nx * nx + ny * ny);
    L::StoreD(job.fracs + i, count, escaped ? modulus : L::SplatD(kEscapeRadius));
  }
  if (job.fracs == nullptr) return;
  for (int i = 0; i < n; i += W) {
    const int count = n - i < W ? n - i : W;
    L::StoreD(job.fracs + i, count, L::M::Log(L::LoadD(job.fracs + i, count, 1.0)));
  }
  for (int i = 0; i < n; i += W) {
    const int count = n - i < W ? n - i : W;
    const auto escaped = L::WidenMask(L::LoadI(loop.counts + i, count, loop.maxIt) < loop.maxIt);
    const D logLog = L::M::Log(L::LoadD(job.fracs + i, count, 1.0));
    const D fraction = (job.logLog400 - logLog) / job.lnDegree + 1.0 + 1.0 - job.ln2OverLnDegree;
    L::StoreD(job.fracs + i, count, escaped ? fraction : L::SplatD(0.0));
  }
}

template <class L>
void FinishAnyMap(const EscapeFinishJob& job) {
  const int code = job.loop.code >= 0 && job.loop.code < 8 ? job.loop.code : 0;
  escape_maps::DispatchMap(code, [&job](auto map) { Finish<L, decltype(map)::value>(job); });
}

}  // namespace escape_finish::lanes
