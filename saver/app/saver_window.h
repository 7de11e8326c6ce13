#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/interactive_host.h"

struct ImageBitmap;
class TextPainter;

// What only a window system does for the saver core: the window's timers and
// command queue, painting, the pointer, questions to the user and the
// encoders of saved pictures. The Win32 shell and the X11 shell implement it;
// the core's tests implement it with a recording fake.
class SaverWindow {
 public:
  virtual ~SaverWindow() = default;

  // The main window's timers 1-4 (repeating until killed) and the monitor
  // windows' copy timers (monitor 1 and up).
  virtual void SetTimer(int id, int periodMs) = 0;
  virtual void KillTimer(int id) = 0;
  virtual void SetMonitorTimer(int monitor, int periodMs) = 0;
  // A command for the window's queue, handled after what is queued before it.
  virtual void PostCommand(int id, std::intptr_t lParam) = 0;
  // Paint the picture now, or on the next paint the window system asks for.
  virtual void RepaintNow() = 0;
  virtual void InvalidatePicture() = 0;

  virtual void ShowWaitCursor(bool on) = 0;
  virtual void FocusWindow() = 0;
  virtual void SetCursor(ViewCursor cursor) = 0;
  virtual void CaptureMouse(bool capture) = 0;
  virtual bool AskOkCancel(std::u16string_view text, std::u16string_view caption) = 0;
  // The client area's width: the palette strip's length.
  virtual int ClientWidth() = 0;
  // The rows above the picture a restored framed window keeps free.
  virtual int TopOffset() = 0;
  // Whether the memory for the planes and pictures of this many bytes can be
  // had; the planes are not resized when it cannot.
  virtual bool CanAllocate(std::uint64_t bytes) = 0;

  // Saved pictures: the folder they go to, the picture's extension (".jpg",
  // ".png"), a name claimed by creating the file new (false when it exists),
  // and the picture written over the claimed file with the location text the
  // format can hold. After both files are written the window may hand the
  // picture on (the clipboard).
  virtual std::filesystem::path SnapshotFolder() = 0;
  virtual std::string_view PictureExtension() = 0;
  virtual bool ClaimNewFile(const std::filesystem::path& path) = 0;
  virtual bool WritePicture(ImageBitmap& image, const std::filesystem::path& path,
                            const std::u16string& locationText) = 0;
  virtual void PictureSaved(ImageBitmap& /*image*/) {}

  // Draws the screen text into pictures.
  virtual TextPainter& ScreenTextPainter() = 0;
  virtual void DebugLine(const char* line) = 0;
};
