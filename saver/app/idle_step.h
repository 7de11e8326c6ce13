#pragma once
#include <cstdint>

// The work the main loop does between messages, in order of priority: a
// running zoom animation, a dissolve or a fading screen text, then one slice
// of the frame, the colour refinement once the frame is complete, and the
// location queue. The same step runs in the saver's main loop, in the settings
// dialog's preview thread and in a later Linux front end, so everything it
// touches goes through this interface.
class IdleHost {
 public:
  virtual ~IdleHost() = default;

  // Steps the animated zoom of the slideshow; true while it animates.
  virtual bool ZoomAnimationStep() = 0;
  virtual bool ZoomAnimationRunning() = 0;
  virtual bool DissolveRunning() = 0;
  virtual bool ScreenTextFading() = 0;
  // A palette fade is running that nothing else colours forward: a fade
  // takes one step per colouring, and a finished picture without the colour
  // animation is not coloured again, so a new palette would stay a first
  // glimpse. False while the fade is held.
  virtual bool PaletteFadeWaiting() = 0;
  virtual bool SlideshowRunning() = 0;
  // The frame renderer has nothing left to compute for this frame.
  virtual bool FrameComplete() = 0;
  // One slice of the frame renderer; 0 = its default slice.
  virtual void RenderTick(int sliceMs) = 0;
  // The CPU governor's pause at the current CPU limit.
  virtual void GovernorPause() = 0;
  // One step of the colour refinement of a finished frame; true if it did work.
  virtual bool RefinementStep() = 0;
  // One step of the location queue's background refill.
  virtual void QueueTick() = 0;
  // A zoom animation plays: the queue's background search yields the
  // processors until the next QueueTick.
  virtual void HoldQueue() {}
  // Colour the frame again and paint it into the window.
  virtual void RecolourAndPaint() = 0;
  // Milliseconds on the program's one time line.
  virtual std::int64_t NowMs() = 0;
};

// When the loop last redrew for a dissolve or the text fade.
struct IdleTimes {
  std::int64_t lastDissolveFrame = 0;
  std::int64_t lastTextFrame = 0;
  std::int64_t lastFadeFrame = 0;
};

// Slices the renderer gets in each situation (milliseconds).
inline constexpr int kZoomAnimationSliceMs = 1;
inline constexpr int kDissolveSliceMs = 10;
inline constexpr int kSlideshowSliceMs = 5;
// A dissolve or palette fade is redrawn at most this often (the colour
// animation's pace), the text fade at the other rate.
inline constexpr int kDissolveFrameMs = 20;
inline constexpr int kTextFrameMs = 50;

// Runs one idle step; returns whether there is more to do at once (the loop
// then polls instead of waiting for the next message).
bool IdleStep(IdleHost& host, IdleTimes& times);

// The message side of the main loop: one platform message at a time.
class MessagePump {
 public:
  enum class Outcome { Dispatched, Empty, Quit };
  virtual ~MessagePump() = default;
  // Blocks until a message arrives and dispatches it.
  virtual Outcome WaitAndDispatch() = 0;
  // Dispatches one waiting message, if any.
  virtual Outcome PollAndDispatch() = 0;
  // The code the quit message carried.
  virtual int QuitCode() const = 0;
};

// The main loop: waits for messages while nothing is left to compute, polls
// otherwise, and runs one IdleStep after each. Returns the quit code.
int RunMainLoop(MessagePump& pump, IdleHost& host);
