#pragma once
#include <memory>
#include <mutex>
#include <optional>

#include "persist/next_location.h"

class DiagnosticsSink;
class LocationFinder;
class SettingsStore;
class SharedRandom;
class SleepClock;

// What the shell tells the queue about the running program before each
// QueueTick: the queue's searches follow the current function, limit and
// search grid, and the background search slows down with the machine's load.
struct QueueConditions {
  int function = 0;            // current fractal function; -1 = none
  int limit = 128;             // the location's Limit
  int iterationRange = 900;    // the "IterationRange" setting
  int searchGrid = 10;         // the slideshow's search grid
  double systemLoad = 0.0;     // the governor's smoothed load, 0..100
  bool gestureActive = false;  // a mouse gesture is in progress
};

// A location taken from the queue, framed for the caller's picture.
struct QueuedLocation {
  double x = 0.0;  // reference corner
  double y = 0.0;
  double h = 0.0;  // height of the picture in the plane
  int function = 0;
};

// Slot n of the queue: "SS\Queue\<n>" holding "A", "B", "Zoom", "Valid" and
// "Function". Stored views are 500 x 500 squares, unrotated, not Julia.
inline constexpr int kQueueSlots = 40;
inline constexpr int kQueueSearchSide = 500;

// The stored stock of up to 40 ready locations, refilled in the background by
// a throttled random search while the program idles. All operations run on
// the user-interface thread and hold the queue's lock around its fields; the
// finder's thread never takes it.
class LocationQueue final : public NextLocationSource {
 public:
  LocationQueue(SettingsStore& store, SharedRandom& random, SleepClock& clock,
                DiagnosticsSink& diagnostics);
  ~LocationQueue() override;  // stops the finder early, then ends it
  LocationQueue(const LocationQueue&) = delete;
  LocationQueue& operator=(const LocationQueue&) = delete;

  void SetConditions(const QueueConditions& conditions);

  // The lowest slot whose "Valid" reads 0, or 0 when all 40 are valid.
  int FirstFreeSlot();
  // A valid slot of function F (any function for -1), from a random start
  // slot onwards; 0 when none.
  int FindStoredSlot(int function);
  // Every 22nd call runs FillStep. A held background search gets its pace
  // back at once.
  void QueueTick();
  // While the slideshow's zoom plays: the background search (not a
  // quick-find) drops to its slowest pace, so that the animation and the new
  // picture have the processors. The pace is shared by every finder; the
  // zoom finder has delivered its target by then.
  void HoldBackground();
  bool BackgroundHeld();
  // Starts, finishes or paces the background search.
  void FillStep();
  // Makes sure a location of F is stored or searched at full speed; true when
  // one is ready now.
  bool EnsureSearch(int function);
  // A location for a width x height picture: a stored one of F if any,
  // otherwise the result of a quick-find that this call waits for. Empty when
  // the quick-find found nothing.
  std::optional<QueuedLocation> TakeLocation(int function, int width, int height,
                                             int referenceHeight);

  // The hand-over at exit: a stored location of the function (any for -1),
  // consumed, as stored (the square's corner and side). Starts no search.
  bool TakeNextLocation(int function, NextLocation& location) override;

  int NextFree();
  bool QuickFind();
  bool HasFinder();
  int SearchFunction();

 private:
  struct Slot {
    double a = 0.0;
    double b = 0.0;
    double zoom = 0.0;
    int function = 0;
    int index = 0;
  };
  Slot ConsumeSlot(int slot);  // reads it and marks it free
  // Takes a stored slot for `function` whose values can be drawn; slots whose
  // values cannot are freed on the way.
  std::optional<Slot> TakeStoredSlot(int function);
  void WriteSlot(int slot, double a, double b, double zoom, int function);
  std::unique_ptr<LocationFinder> MakeFinder(double speed);
  void DropFinder();  // lock held
  void PaceFinder();  // lock held: the background pace for the load

  SettingsStore& store_;
  SharedRandom& random_;
  SleepClock& clock_;
  DiagnosticsSink& diagnostics_;
  std::mutex lock_;
  QueueConditions conditions_;
  int nextFree_ = 0;
  int searchFunction_ = 0;
  bool quickFind_ = false;
  bool held_ = false;
  int tickCount_ = 0;
  std::unique_ptr<LocationFinder> finder_;
};

// Fits a stored square (corner X, Y, side Z) to a width x height picture:
// centred on the square and showing all of it.
QueuedLocation FrameStoredSquare(double X, double Y, double Z, int function, int width, int height);
