/*
 * Holds one window-sized pixel buffer and sends it to an X drawable. Resize drops the old image
 * and builds a new one, in shared memory if it can and otherwise over a vector. Pixels then gives
 * out the memory to draw into, and Put sends it and waits for the server. The flag shared_ records
 * which kind exists, and Free and Put branch on it. Pointers from Pixels hold until a Resize to
 * another size or the destructor.
 */
#include "x_image.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <vector>

struct XImageBuffer::Parts {
  Visual* visual = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo segment{};
  std::vector<std::uint32_t> plain;
};

namespace {

// XShmAttach fails asynchronously: on a remote display the server answers
// with an error the default handler would end the program for. It is caught
// here while the attach is checked with XSync.
bool attachFailed = false;
int CatchAttachError(Display*, XErrorEvent*) {
  attachFailed = true;
  return 0;
}

// Null means that no visual has this id. The Visual belongs to the display and not to the returned
// list, so it outlives the XFree.
Visual* VisualOf(Display* display, unsigned long visualId) {
  XVisualInfo wanted{};
  wanted.visualid = visualId;
  int count = 0;
  XVisualInfo* found = XGetVisualInfo(display, VisualIDMask, &wanted, &count);
  if (found == nullptr) return nullptr;
  Visual* visual = count > 0 ? found[0].visual : nullptr;
  XFree(found);
  return visual;
}

}  // namespace

bool SupportedVisual(_XDisplay* display, unsigned long visualId, int depth) {
  const Visual* visual = VisualOf(display, visualId);
  return visual != nullptr && visual->c_class == TrueColor && (depth == 24 || depth == 32) &&
         visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
}

XImageBuffer::XImageBuffer(_XDisplay* display, unsigned long visualId, int depth, bool allowShared)
    : parts_(std::make_unique<Parts>()),
      display_(display),
      depth_(depth),
      allowShared_(allowShared) {
  parts_->visual = VisualOf(display_, visualId);
  if (allowShared_) allowShared_ = XShmQueryExtension(display_) == True;
}

XImageBuffer::~XImageBuffer() { Free(); }

void XImageBuffer::Free() {
  XImage*& image = parts_->image;
  if (image == nullptr) return;
  if (shared_) {
    // The server has to be done with the segment before shmdt unmaps it, hence the XSync after the
    // detach.
    XShmDetach(display_, &parts_->segment);
    XSync(display_, False);
    // XDestroyImage would call free on the data, which came from shmat and not from malloc, so the
    // pointer is cleared first.
    image->data = nullptr;
    XDestroyImage(image);
    shmdt(parts_->segment.shmaddr);
    parts_->segment = {};
  } else {
    image->data = nullptr;  // the vector owns the pixels
    XDestroyImage(image);
  }
  image = nullptr;
  shared_ = false;
  width_ = height_ = 0;
}

bool XImageBuffer::Resize(int width, int height) {
  // An unchanged size keeps the image, its pixels and pointers already given out.
  if (width == width_ && height == height_ && parts_->image != nullptr) return true;
  Free();
  if (width <= 0 || height <= 0 || parts_->visual == nullptr) return false;
  if (allowShared_ && MakeShared(width, height)) return true;
  // Once shared memory failed it is not tried again.
  allowShared_ = false;
  return MakePlain(width, height);
}

bool XImageBuffer::MakeShared(int width, int height) {
  XShmSegmentInfo& segment = parts_->segment;
  XImage* image =
      XShmCreateImage(display_, parts_->visual, static_cast<unsigned>(depth_), ZPixmap, nullptr,
                      &segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (image == nullptr) return false;
  // Xlib chooses the row length and may pad it, so the size comes from bytes_per_line rather than
  // width * 4.
  const std::size_t bytes = static_cast<std::size_t>(image->bytes_per_line) * height;
  segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (segment.shmid < 0) {
    XDestroyImage(image);
    return false;
  }
  segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
  // Marked for removal at once: the segment goes when both sides detach,
  // also when the program is killed.
  shmctl(segment.shmid, IPC_RMID, nullptr);
  if (segment.shmaddr == reinterpret_cast<char*>(-1)) {
    XDestroyImage(image);
    segment = {};
    return false;
  }
  image->data = segment.shmaddr;
  segment.readOnly = False;
  // Errors of earlier requests arrive here, under the usual handler, so they are not taken for a
  // failed attach.
  XSync(display_, False);
  attachFailed = false;
  XErrorHandler old = XSetErrorHandler(CatchAttachError);
  const Bool attached = XShmAttach(display_, &segment);
  // Waits for the server's answer while CatchAttachError is still set; the true result of
  // XShmAttach alone does not prove that the server could attach.
  XSync(display_, False);
  XSetErrorHandler(old);
  if (!attached || attachFailed) {
    image->data = nullptr;
    XDestroyImage(image);
    shmdt(segment.shmaddr);
    segment = {};
    return false;
  }
  parts_->image = image;
  shared_ = true;
  width_ = width;
  height_ = height;
  return true;
}

bool XImageBuffer::MakePlain(int width, int height) {
  std::vector<std::uint32_t>& plain = parts_->plain;
  // Starts black, with no padding: 960x600 makes 576000 words and rows of 3840 bytes.
  plain.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  XImage* image = XCreateImage(display_, parts_->visual, static_cast<unsigned>(depth_), ZPixmap, 0,
                               reinterpret_cast<char*>(plain.data()), static_cast<unsigned>(width),
                               static_cast<unsigned>(height), 32, width * 4);
  if (image == nullptr) return false;
  parts_->image = image;
  width_ = width;
  height_ = height;
  return true;
}

WindowPixels XImageBuffer::Pixels() {
  const XImage* image = parts_->image;
  if (image == nullptr) return {};
  // The last member is the row step in pixels, not bytes, and can exceed the width in a shared
  // image.
  return {reinterpret_cast<std::uint32_t*>(image->data), width_, height_,
          image->bytes_per_line / 4};
}

void XImageBuffer::Put(unsigned long drawable, _XGC* gc) {
  XImage* image = parts_->image;
  if (image == nullptr) return;
  const auto w = static_cast<unsigned>(width_);
  const auto h = static_cast<unsigned>(height_);
  if (shared_) {
    // The final False asks for no completion event, as the XSync below does the waiting.
    XShmPutImage(display_, drawable, gc, image, 0, 0, 0, 0, w, h, False);
  } else {
    XPutImage(display_, drawable, gc, image, 0, 0, 0, 0, w, h);
  }
  // The server has the pixels once this returns, so the buffer may be
  // written again (a shared segment is read by the server in place).
  XSync(display_, False);
}
