#pragma once
#include <cstdint>

#include "colour/blend_table.h"
#include "colour/image_bitmap.h"
#include "colour/screen_text.h"

struct ColourSettings;
struct Palette;
struct PixelBuffers;
struct RenderSettings;
struct TextureSettings;
class JobRunner;

// What colouring asks of the shell around it.
class ColourHost {
 public:
  virtual ~ColourHost() = default;
  // The CPU governor's pause, once before a frame is coloured from its top.
  virtual void GovernorPause() {}
  // The refinement pass has finished and its picture is in the frame image:
  // repaint the window and re-arm the saver windows' refresh timers.
  virtual void RefinedPictureShown() {}
};

enum RefinePhase : int {
  kRefineNotStarted = 0,
  kRefineWaiting = 1,
  kRefineRunning = 2,
  kRefineComplete = 3,
};

// Progress of the band-distance refinement of a finished frame.
struct RefineState {
  int state = kRefineNotStarted;
  int cursor = 0;               // next bitmap row to process
  std::int64_t delayUntil = 0;  // ms of the elapsed-time line
};

// Everything colouring keeps between calls: the three pictures, the measured
// count range, the dissolve, the refinement pass and the screen text, plus the
// inputs the shell hands in. The window side sizes the pictures; colouring
// only writes their pixels.
struct DisplayState {
  // Inputs, owned by others and set by the shell before the first colouring.
  const PixelBuffers* planes = nullptr;
  Palette* palette = nullptr;
  const ColourSettings* colour = nullptr;
  const RenderSettings* render = nullptr;
  const TextureSettings* texture = nullptr;
  int limit = 128;                  // Limit of the current location
  JobRunner* colourPool = nullptr;  // parallel strips; none = colour on the calling thread
  int stripCount = 1;               // processors counted at start-up
  JobRunner* renderPool = nullptr;  // runs the refinement jobs
  int renderJobs = 1;               // worker count set up for rendering
  // Runs the strips of the slideshow's animation frames: the render workers,
  // idle between the renderer's slices, one per processor. Only the thread
  // that drives the renderer may colour such frames.
  JobRunner* animationPool = nullptr;
  TextPainter* textPainter = nullptr;
  ColourHost* host = nullptr;

  // Shell state colouring looks at.
  bool userInteracting = false;  // a mouse gesture or interaction is in progress
  bool zoomTransition = false;   // an animated zoom is running
  int slideshowState = 0;        // 0 = slideshow off

  ImageBitmap frameImage;    // shown and exported
  ImageBitmap cachedImage;   // old side of a dissolve, source of previews
  ImageBitmap refinedImage;  // result of the refinement pass

  int rangeLow = 0;  // escape-count range the palette spans; 0 = not measured
  int rangeHigh = 0;
  BlendTable blendTable;
  int fineColouring = 0;            // > 0: 16-bit interpolating, dithering path
  bool colouringSuspended = false;  // an image is being saved
  bool dissolveOn = false;
  int dissolveAlpha = 0;
  std::int64_t nextDissolveTime = 0;
  bool cacheIsSource = false;  // previews read cachedImage, not the planes

  RefineState refine;
  ScreenText screenText;
};

// Entry points the frame renderer calls through its host.
// Colours the picture while the frame is still being computed.
void ColourProgressivePicture(DisplayState& display);
// Colours the finished frame. With smoothing off: from the planes with a
// freshly measured range, the refinement pass starting over. With it on: with
// the range already measured, the refined picture standing in once complete
// (and "Smoothing" on). The renderer calls it with smoothing off and then,
// when the setting is on, with it; the refinement pass shows its picture once
// it has covered every row.
void ColourFinalPicture(DisplayState& display, bool smoothing);
// A new frame starts: the range is measured again, refinement starts over.
void RestartProgressiveColouring(DisplayState& display);
// The view or the colouring inputs changed: measure the range anew and
// start the refinement pass over.
void ResetColouringState(DisplayState& display);
