#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "colour/colourizer.h"
#include "engine/pixel_buffers.h"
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

struct DeepFigures;

struct FrameRequest {
  PictureSize size;
  double referenceHeight = kSaverReferenceHeight;
  int threads = 0;  // 0: one per processor
  bool scalar = false;
  bool (*stop)() = nullptr;  // asked between passes: true abandons the frame
  // Deep views (deep_render.h): whether they may skip iterations, and where
  // their costs go (null: nowhere).
  bool deepSkips = true;
  DeepFigures* deepFigures = nullptr;
};

struct FrameResult {
  FramePicture picture;
  std::int64_t kernelIterations = 0;  // iterations the kernels ran for this frame
  // From the start of the frame to its first complete coarse picture, which
  // the saver shows at once; -1 when the frame had none.
  double firstPictureMs = -1.0;
  int renders = 1;  // frames drawn for this picture (two when the limit was filed anew)
  // The limit the picture's frame started from: a frame whose limit moves at
  // the check starts again from the new one (twice at most), so this is
  // normally the adapted limit.
  int startLimit = 0;
};

using ProgressReport = std::function<void(const ProgressSnapshot&)>;

// Frame-sized storage kept from one frame to the next, as the saver keeps its
// planes and picture while its window keeps its size. Fresh memory for a
// 1920x1080 frame costs tens of milliseconds of page faults on one thread
// before the first pass can start; storage that is large enough already is
// only rewritten.
struct FrameStorage {
  PixelBuffers planes;
  // A picture the caller has finished with; the next frame colours into it.
  std::vector<std::uint32_t> spare;
  FineScratch fineScratch;
  void GiveBack(FramePicture& picture) {
    if (picture.pixels.capacity() > spare.capacity()) spare = std::move(picture.pixels);
    picture.pixels.clear();
  }
};

// Colours finished planes with the fine 16-bit path as the saver colours a
// picture it saves: the range is measured over the finished planes and the
// dithering error runs on from row to row, as in one pass over all rows.
class JobRunner;
void ColourForExport(Scene& scene, const PixelBuffers& planes, int threads, JobRunner& runner,
                     FrameStorage& storage, FramePicture& out);

// Renders the scene to completion and colours it (no picture when stopped). The scene's Limit is
// the adapted limit afterwards. With storage, the planes and the picture are
// taken from it and the planes stay in it.
FrameResult RenderFrame(Scene& scene, const FrameRequest& request, const ProgressReport& progress,
                        FrameStorage* storage = nullptr);

// The picture of the scene drawn as its location file will draw it. The file
// records the limit the frame adapted to; the frame starts again from it
// when it moves at the limit check, so the picture is the one the file
// draws. Should the limit still move after the frame's own restarts, the
// frame is drawn again from the adapted limit, two tries at most. The scene
// holds the filed settings afterwards.
FrameResult RenderAsFiled(Scene& scene, const FrameRequest& request, const ProgressReport& progress,
                          FrameStorage& storage);
