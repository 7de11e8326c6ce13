#pragma once
#include <memory>

#include "window_blit.h"

// The window-sized picture that goes to the X server: a shared-memory image
// put with XShmPutImage when the server has MIT-SHM and can attach our
// segment (never on a remote display), else a plain image sent through the
// connection with XPutImage. Only 24- and 32-bit TrueColor visuals with the
// usual 0xRRGGBB layout are supported. The header names no X types (X's
// macros would clash with the core's names); the X side is in the .cpp.
struct _XDisplay;
struct _XGC;

class XImageBuffer {
 public:
  // visualId and depth: the window's; allowShared: try MIT-SHM at all.
  XImageBuffer(_XDisplay* display, unsigned long visualId, int depth, bool allowShared);
  ~XImageBuffer();
  XImageBuffer(const XImageBuffer&) = delete;
  XImageBuffer& operator=(const XImageBuffer&) = delete;

  // (Re)makes the image for a window of this size; false when no image could
  // be made.
  bool Resize(int width, int height);
  WindowPixels Pixels();
  // Puts the whole image at (0, 0) and waits until the server has it, so the
  // buffer may be written again.
  void Put(unsigned long drawable, _XGC* gc);
  bool Shared() const { return shared_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  void Free();
  bool MakeShared(int width, int height);
  bool MakePlain(int width, int height);

  struct Parts;  // the image, its segment or plain pixels, the visual
  std::unique_ptr<Parts> parts_;
  _XDisplay* display_;
  int depth_;
  bool allowShared_;
  bool shared_ = false;
  int width_ = 0;
  int height_ = 0;
};

// Whether the visual is one XImageBuffer can fill.
bool SupportedVisual(_XDisplay* display, unsigned long visualId, int depth);
