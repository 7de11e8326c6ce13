#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "persist/bmp_file.h"
#include "progress_bar.h"
#include "render_options.h"
#include "scene.h"

// A finished 32-bit picture laid out as the saver's FrameImage: rows
// bottom-up, bytes blue, green, red, unused.
struct FramePicture {
  int width = 0;
  int height = 0;
  int stride = 0;
  std::vector<std::uint32_t> pixels;  // the saver's picture words, blue in the low byte
  BottomUpRows Rows() const {
    return {width, height, stride, reinterpret_cast<const std::uint8_t*>(pixels.data())};
  }
};

struct FrameRequest {
  PictureSize size;
  double referenceHeight = kSaverReferenceHeight;
  int threads = 0;  // 0: one per processor
  bool scalar = false;
  bool (*stop)() = nullptr;  // asked between passes: true abandons the frame
};

struct FrameResult {
  FramePicture picture;
  std::int64_t kernelIterations = 0;  // iterations the kernels ran for this frame
  // From the start of the frame to its first complete coarse picture, which
  // the saver shows at once; -1 when the frame had none.
  double firstPictureMs = -1.0;
};

using ProgressReport = std::function<void(const ProgressSnapshot&)>;

// Renders the scene to completion and colours it (no picture when stopped). The scene's Limit is
// the adapted limit afterwards.
FrameResult RenderFrame(Scene& scene, const FrameRequest& request, const ProgressReport& progress);
