#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/interactive_host.h"
#include "app/iteration_histogram.h"
#include "colour/palette_animation.h"
#include "colour/palette_bar.h"

struct Settings;
struct UndoHistory;
class SharedRandom;

// The interactive view: mouse gestures in the embedded views (pan, turn,
// zoom drag, wheel, the palette strip), the character keys and the menu
// commands in every mode, dropped location files, and the colour animation.
// The window procedure translates messages into these calls and acts through
// the host; a call that returns false was not the view's, and the message
// goes on to the saver input rule (which ends the full-screen saver).
//
// Gesture states, as the window sees them between press and release:
//   0 none, 1..7 palette strip drags (PaletteDragMode), -1 background pick,
//   11 pan, 20 turn with the light, 21 zoom drag, 23 turn.
enum ViewGesture : int {
  kGestureNone = 0,
  kGesturePan = 11,
  kGestureTurnWithLight = 20,
  kGestureZoomDrag = 21,
  kGestureTurn = 23,
};

enum class MouseButton { kLeft, kRight, kMiddle };

// The band along the top of the picture where drags edit the palette.
inline constexpr int kPaletteStripRows = 20;

// The view before the Julia form was entered, for the way back.
struct SavedMandelbrotView {
  bool valid = false;
  double Rotate = 0.0;
  double AValue = 0.0;
  double BValue = 0.0;
  double Zoom = 0.0;
};

// Check marks and the undo item of the menu.
struct ViewMenuState {
  bool slideshowOn = false;
  bool animating = false;
  bool canUndo = false;
};

class InteractiveView {
 public:
  InteractiveView(Settings& settings, UndoHistory& undo, SharedRandom& random,
                  InteractiveHost& host);

  // Mouse messages, client pixels.
  bool Press(MouseButton button, bool shift, bool ctrl, int x, int y);
  bool Move(int x, int y);
  bool Release(MouseButton button, int x, int y);
  bool Wheel(int delta);

  // WM_CHAR; false for characters the view does not use (Enter, Escape,
  // anything unlisted), which end the program.
  bool Character(char16_t c);
  // WM_COMMAND; false for ids that are not the view's.
  bool Command(int id, std::intptr_t lParam);
  // WM_DROPFILES: the names in order; the first that reads as a location
  // file becomes the view.
  void DropFiles(const std::vector<std::u16string>& names);
  // Timers 2 and 4.
  void InteractionTimer();
  void ColourAnimationTimer();

  // A user interaction is in progress: the slideshow postpones its steps and
  // the colour animation its ticks.
  bool Interacting() const { return interacting_; }
  ViewMenuState MenuState();

  // The operations the slideshow's commands also use.
  void StartOver();
  void RestartFrame();
  void BeginInteraction(bool on, bool keepRefinement);
  // Changes Zoom by f about the mouse point; true when the zoom changed.
  bool ZoomAbout(double f, bool redraw);
  // The view as undo keeps it.
  void StoreUndo();
  // The same about a pixel of the picture (render pixels).
  bool ZoomAboutRenderPixel(double ax, double ay, double f, bool redraw);

  // State, readable for the window's painting and for tests.
  int gesture = kGestureNone;
  int pressX = -1;
  int pressY = -1;
  std::int64_t pressTime = 0;
  int mouseX = 0;
  int mouseY = 0;
  double startAngle = 0.0;
  double dragAngle = 0.0;
  double dragFactor = 1.0;
  // The smallest Zoom the wheel, the zoom drag and the zoom keys reach:
  // kMinDeepZoom when the front end draws deep views.
  double zoomFloor = kMinZoom;
  // The explorer's deep views, when the front end draws them; undo stores
  // their deep lines.
  const class DeepExplorer* deep = nullptr;
  PaletteBarDrag bar;
  PaletteAnimation animation;
  SavedMandelbrotView savedView;
  IterationHistogram histogram;
  bool stripShown = false;  // the palette strip is drawn over the picture

 private:
  void PressPicture(MouseButton button, bool shift, bool ctrl, int x, int y);
  void PressStrip(MouseButton button, bool shift, bool ctrl, int x, int y);
  void ReleaseTurn(int x, int y);
  void ShortInteractionRedraw();
  void RestartPicture(bool lightingOnly);
  void JuliaToggle();
  void ZoomKey(char16_t c);
  void NewPaletteCommand();
  void ToggleAnimation();
  void UserMoved();
  double RotateSpeed() const;

  Settings& settings_;
  UndoHistory& undo_;
  SharedRandom& random_;
  InteractiveHost& host_;
  bool interacting_ = false;
};
