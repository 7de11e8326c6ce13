#pragma once
// Whole-plane comparisons that say what broke: on a difference they name the
// plane, the first differing cell as (x, y), the values expected and got, and
// how many cells differ. Floats compare by their bits, so -0 against 0 and two
// different NaNs count as differences, as they would in a picture.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <type_traits>
#include <vector>

#include "engine/pixel_buffers.h"

namespace plane_compare_detail {

template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

template <class T>
void Describe(std::ostream& out, const T& v) {
  if constexpr (std::is_floating_point_v<T>) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof(T));
    out << v << " (bits 0x" << std::hex << bits << std::dec << ")";
  } else if constexpr (sizeof(T) == 1) {
    out << static_cast<unsigned>(v);
  } else {
    out << v << " (0x" << std::hex << static_cast<std::uint64_t>(v) << std::dec << ")";
  }
}

}  // namespace plane_compare_detail

// `width` maps an index to (x, y); pass the planes' width.
template <class T>
::testing::AssertionResult SamePlane(const char* plane, const std::vector<T>& want,
                                     const std::vector<T>& got, int width) {
  if (want.size() != got.size()) {
    return ::testing::AssertionFailure() << "plane " << plane << ": " << want.size()
                                         << " cells expected, " << got.size() << " got";
  }
  std::size_t differing = 0;
  std::size_t first = 0;
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (!plane_compare_detail::SameBits(want[i], got[i])) {
      if (differing == 0) first = i;
      ++differing;
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : want.size();
  std::ostringstream out;
  out << "plane " << plane << ": " << differing << " of " << want.size()
      << " cells differ; first at (" << first % w << ", " << first / w << "): expected ";
  plane_compare_detail::Describe(out, want[first]);
  out << ", got ";
  plane_compare_detail::Describe(out, got[first]);
  return ::testing::AssertionFailure() << out.str();
}

// Every plane of two frames of the same size.
inline ::testing::AssertionResult SamePlanes(const PixelBuffers& want, const PixelBuffers& got) {
  if (want.width != got.width || want.height != got.height) {
    return ::testing::AssertionFailure() << "frames of " << want.width << "x" << want.height
                                         << " and " << got.width << "x" << got.height;
  }
  const int w = want.width;
  ::testing::AssertionResult r = SamePlane("iteration", want.iteration, got.iteration, w);
  if (r) r = SamePlane("smoothing", want.smoothing, got.smoothing, w);
  if (r) r = SamePlane("shading", want.shading, got.shading, w);
  if (r) r = SamePlane("coverage", want.coverage, got.coverage, w);
  return r;
}
