#pragma once

// The iteration maps of codes 0..7, written once for every number type the
// kernels use: double for the scalar loop, and the compiler's vector types for
// the SIMD loops. Writing each formula exactly once keeps every path on the
// same operations in the same order, which is what makes the SIMD results
// identical bit for bit to the scalar ones (the build forbids FMA contraction).
//
// Inputs: z = (x, y) with xx = x*x and yy = y*y already computed (the escape
// test needs them anyway), c = (cx, cy). Outputs: the new x, y.
//
// 2*x is written x + x: both are exact, so the result is the same bit for bit,
// and the addition is cheaper than a multiplication by a broadcast constant.

#include <type_traits>

namespace escape_maps {

template <int Code, class T>
[[gnu::always_inline]] inline void Apply(T& x, T& y, const T& xx, const T& yy, const T& cx,
                                         const T& cy) {
  if constexpr (Code == 0) {
    // x' = x*x - y*y + cx; y' = 2*x*y + cy
    const T nx = xx - yy + cx;
    const T ny = (x + x) * y + cy;
    x = nx;
    y = ny;
  } else if constexpr (Code == 1) {
    // -z^3 + c: x' = x*(3*y*y - x*x) + cx; y' = y*(y*y - 3*x*x) + cy
    const T nx = x * (3.0 * y * y - xx) + cx;
    const T ny = y * (yy - 3.0 * x * x) + cy;
    x = nx;
    y = ny;
  } else if constexpr (Code == 2) {
    const T a = xx - yy;
    const T b = (x + x) * y;
    const T nx = a * a - b * b + cx;
    const T ny = (a + a) * b + cy;
    x = nx;
    y = ny;
  } else if constexpr (Code == 3) {
    const T a = xx - yy;
    const T b = (x + x) * y;
    const T p = a * a - b * b;
    const T q = (a + a) * b;
    const T nx = p * x - q * y + cx;
    const T ny = p * y + q * x + cy;
    x = nx;
    y = ny;
  } else if constexpr (Code == 4) {
    const T u = x * (3.0 * y * y - xx);
    const T v = y * (yy - 3.0 * x * x);
    const T nx = u * u - v * v + cx;
    const T ny = (u + u) * v + cy;
    x = nx;
    y = ny;
  } else if constexpr (Code == 5) {
    const T a = xx - yy;
    const T b = (x + x) * y;
    const T p = a * a - b * b;
    const T q = (a + a) * b;
    const T r = p * x - q * y;
    const T t = p * y + q * x;
    const T g = r * x - t * y;
    const T h = r * y + t * x;
    const T nx = g * x - h * y + cx;
    const T ny = g * y + h * x + cy;
    x = nx;
    y = ny;
  } else if constexpr (Code == 6) {
    const T a = xx - yy;
    const T b = (x + x) * y;
    const T p = a * a - b * b;
    const T q = (a + a) * b;
    const T nx = p * p - q * q + cx;
    const T ny = (p + p) * q + cy;
    x = nx;
    y = ny;
  } else {
    static_assert(Code == 7);
    const T u = x * (3.0 * y * y - xx);
    const T v = y * (yy - 3.0 * x * x);
    const T nx = u * (3.0 * v * v - u * u) + cx;
    const T ny = v * (v * v - 3.0 * u * u) + cy;
    x = nx;
    y = ny;
  }
}

// The one place that turns a run-time map code into a compile-time one: calls
// body(std::integral_constant<int, Code>{}) so that each loop is built once
// per map; codes outside 0..7 run map 0.
template <class Body>
[[gnu::always_inline]] inline decltype(auto) DispatchMap(int code, Body&& body) {
  switch (code) {
    case 1:
      return body(std::integral_constant<int, 1>{});
    case 2:
      return body(std::integral_constant<int, 2>{});
    case 3:
      return body(std::integral_constant<int, 3>{});
    case 4:
      return body(std::integral_constant<int, 4>{});
    case 5:
      return body(std::integral_constant<int, 5>{});
    case 6:
      return body(std::integral_constant<int, 6>{});
    case 7:
      return body(std::integral_constant<int, 7>{});
    default:
      return body(std::integral_constant<int, 0>{});
  }
}

}  // namespace escape_maps
