#pragma once
#include <cstdint>

struct ColourSettings;
struct Palette;
class SharedRandom;

// Colour cycling: the three channel waves slide along the palette at
// slightly different speeds; a new palette fades in every 40 to 73 seconds.
struct PaletteAnimation {
  bool animating = false;
  int direction = +1;  // reversed at every switch-on
  double cycleRateR = 0.0;
  double cycleRateG = 0.0;
  double cycleRateB = 0.0;
  std::uint32_t nextPaletteTime = 0;  // ms of the elapsed-time line
};

// Draws the three rates: (u x 1.3 + 0.7) x L / 2200 x rotateSpeed x direction.
void DrawCycleRates(PaletteAnimation& animation, SharedRandom& random, int paletteLength,
                    double rotateSpeed);

// What the window side does with the animation timer after a toggle.
enum class AnimationTimer { kStop, kStart40ms };

// Switches the animation. Off: completes a running fade at once. On: turns
// the direction, asks for a new palette on the first tick and draws rates.
AnimationTimer ToggleAnimation(PaletteAnimation& animation, Palette& palette, SharedRandom& random,
                               double rotateSpeed);

// What one tick needs from the shell.
class AnimationHost {
 public:
  virtual ~AnimationHost() = default;
  virtual bool Interacting() const = 0;    // a mouse gesture is in progress
  virtual bool FrameComplete() const = 0;  // the frame is completely rendered
  virtual void RecolourAndRepaint() = 0;   // colour the frame (no range measurement), repaint
  virtual int FunctionCode() const = 0;    // current fractal function
  virtual bool DialogRun() const = 0;      // the program runs as the settings dialog
};

// One 20 ms tick: shifts the channels by their rates, recolours a complete
// frame, and when due starts a new palette with a fade (32 steps in the
// settings dialog, else 128). The timer is re-armed at 20 ms by the caller.
void AnimationTick(PaletteAnimation& animation, Palette& palette, SharedRandom& random,
                   ColourSettings& settings, AnimationHost& host, std::uint32_t nowMs);

// Whether a palette fade waits for colourings that nothing else makes: it
// runs, is not held, and the colour animation (which colours every tick) is
// off. The idle step then colours it forward.
bool FadeWaiting(const Palette& palette, bool animating);

// The new-palette command: next timed change in 40 s plus a draw, then a
// new palette fading in over 32 steps. The caller recolours and repaints.
void NewPaletteCommand(PaletteAnimation& animation, Palette& palette, SharedRandom& random,
                       ColourSettings& settings, int functionCode, std::uint32_t nowMs);
