/*
 * Draws the picture and its overlays into a window buffer that the caller owns. BlitPlaced,
 * BlitScaled and BlitCrop blacken the buffer and then write the part the picture covers; BlitStrip
 * and DrawColumn paint over what is there, so they have to come afterwards. PictureRow hides the
 * bottom-up storage, which lets the rest count rows from the top. Picture words are already in the
 * window's channel order, while strip and column colours go through SwapRedBlue first.
 */
#include "window_blit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "colour/image_bitmap.h"

namespace {

std::uint32_t* RowOf(WindowPixels out, int y) {
  return out.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(out.strideWords);
}

// Picture row y counted from the top.
const std::uint32_t* PictureRow(const ImageBitmap& picture, int y) {
  return picture.Row(picture.height - 1 - y);
}

// Blends red and blue in one multiplication and green in another: the byte above each channel is
// free to take the product's upper bits, so no channel spills into the next. weight256 is the
// share of b: 0 and 200 at weight 128 give (200 * 128) >> 8 = 100.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int weight256) {
  const std::uint32_t rb = ((a & 0xFF00FFu) * static_cast<std::uint32_t>(256 - weight256) +
                            (b & 0xFF00FFu) * static_cast<std::uint32_t>(weight256)) >>
                           8;
  const std::uint32_t g = ((a & 0x00FF00u) * static_cast<std::uint32_t>(256 - weight256) +
                           (b & 0x00FF00u) * static_cast<std::uint32_t>(weight256)) >>
                          8;
  return (rb & 0xFF00FFu) | (g & 0x00FF00u);
}

}  // namespace

void FillBlack(WindowPixels out) {
  // Cleared row by row, so the words between width and strideWords stay untouched.
  for (int y = 0; y < out.height; ++y) {
    std::memset(RowOf(out, y), 0, static_cast<std::size_t>(out.width) * 4);
  }
}

void BlitPlaced(const ImageBitmap& picture, const PaintPlacement& p, WindowPixels out) {
  FillBlack(out);
  // Clip the destination to the window and the source to the picture.
  int destX = p.destX;
  int destY = p.destY;
  int srcX = p.sourceX;
  int srcY = p.sourceY;
  int w = p.width;
  int h = p.height;
  // What is cut off at the window's edge is skipped in the source too, or the picture would shift:
  // destX -10, srcX 0 and w 100 become 0, 10 and 90.
  if (destX < 0) {
    srcX -= destX;
    w += destX;
    destX = 0;
  }
  if (destY < 0) {
    srcY -= destY;
    h += destY;
    destY = 0;
  }
  // A source that starts before the picture moves the destination instead, which leaves a black
  // margin.
  if (srcX < 0) {
    destX -= srcX;
    w += srcX;
    srcX = 0;
  }
  if (srcY < 0) {
    destY -= srcY;
    h += srcY;
    srcY = 0;
  }
  // The far edges come last because they depend on the final start positions.
  w = std::min({w, out.width - destX, picture.width - srcX});
  h = std::min({h, out.height - destY, picture.height - srcY});
  if (w <= 0 || h <= 0) return;
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* from = PictureRow(picture, srcY + y) + srcX;
    std::uint32_t* to = RowOf(out, destY + y) + destX;
    for (int x = 0; x < w; ++x) to[x] = from[x] & 0xFFFFFFu;
  }
}

void BlitScaled(const ImageBitmap& picture, const FitRect& fit, WindowPixels out) {
  FillBlack(out);
  // Also guards the divisions by the rectangle's size below.
  if (!picture.Exists() || fit.width <= 0 || fit.height <= 0) return;
  const int x0 = std::max(0, static_cast<int>(std::lround(fit.x)));
  const int y0 = std::max(0, static_cast<int>(std::lround(fit.y)));
  const int x1 = std::min(out.width, static_cast<int>(std::lround(fit.x + fit.width)));
  const int y1 = std::min(out.height, static_cast<int>(std::lround(fit.y + fit.height)));
  const double sx = picture.width / fit.width;
  const double sy = picture.height / fit.height;
  // Source columns and weights once per column, not per pixel.
  std::vector<int> col0(static_cast<std::size_t>(std::max(x1 - x0, 0)));
  std::vector<int> colW(col0.size());
  for (int x = x0; x < x1; ++x) {
    // The halves line up pixel centres: with fit.x 0 and sx 0.5, x = 3 gives 3.5 * 0.5 - 0.5 =
    // 1.25, so column 1 with weight 64 towards column 2. The clamp repeats the border pixels where
    // the centre falls outside the picture.
    const double u = std::clamp((x + 0.5 - fit.x) * sx - 0.5, 0.0, picture.width - 1.0);
    const int c = std::min(static_cast<int>(u), picture.width - 1);
    col0[static_cast<std::size_t>(x - x0)] = c;
    colW[static_cast<std::size_t>(x - x0)] = static_cast<int>((u - c) * 256);
  }
  for (int y = y0; y < y1; ++y) {
    const double v = std::clamp((y + 0.5 - fit.y) * sy - 0.5, 0.0, picture.height - 1.0);
    const int r = std::min(static_cast<int>(v), picture.height - 1);
    // The last row has no successor and blends with itself.
    const int r2 = std::min(r + 1, picture.height - 1);
    const int wy = static_cast<int>((v - r) * 256);
    const std::uint32_t* a = PictureRow(picture, r);
    const std::uint32_t* b = PictureRow(picture, r2);
    std::uint32_t* to = RowOf(out, y);
    for (int x = x0; x < x1; ++x) {
      const std::size_t i = static_cast<std::size_t>(x - x0);
      const int c = col0[i];
      const int c2 = std::min(c + 1, picture.width - 1);
      const std::uint32_t top = Mix(a[c], a[c2], colW[i]);
      const std::uint32_t bottom = Mix(b[c], b[c2], colW[i]);
      to[x] = Mix(top, bottom, wy);
    }
  }
}

void BlitCrop(const ImageBitmap& picture, const CropRect& crop, CopyTurn turn, WindowPixels out) {
  FillBlack(out);
  if (!picture.Exists() || crop.width <= 0 || crop.height <= 0 || out.width <= 0 ||
      out.height <= 0) {
    return;
  }
  // Turn180 is both flips at once.
  const bool flipRows = turn == CopyTurn::Turn180 || turn == CopyTurn::MirrorTopBottom;
  const bool flipColumns = turn == CopyTurn::Turn180 || turn == CopyTurn::MirrorLeftRight;
  for (int y = 0; y < out.height; ++y) {
    // Takes the nearest row, rounded down, without filtering: 100 crop rows on 40 window rows make
    // y = 39 read row 97, or row 2 when flipped. The product is formed in 64 bits so that it
    // cannot overflow an int.
    int sy = static_cast<int>(static_cast<std::int64_t>(y) * crop.height / out.height);
    if (flipRows) sy = crop.height - 1 - sy;
    // Clamped after the flip, so a crop that reaches past the picture repeats its edge row.
    sy = std::clamp(crop.y + sy, 0, picture.height - 1);
    const std::uint32_t* from = PictureRow(picture, sy);
    std::uint32_t* to = RowOf(out, y);
    for (int x = 0; x < out.width; ++x) {
      int sx = static_cast<int>(static_cast<std::int64_t>(x) * crop.width / out.width);
      if (flipColumns) sx = crop.width - 1 - sx;
      sx = std::clamp(crop.x + sx, 0, picture.width - 1);
      to[x] = from[sx] & 0xFFFFFFu;
    }
  }
}

void BlitStrip(std::span<const std::uint32_t> colours, int rows, int markerX, WindowPixels out) {
  const int width = std::min(out.width, static_cast<int>(colours.size()));
  for (int y = 0; y < std::min(rows, out.height); ++y) {
    std::uint32_t* to = RowOf(out, y);
    for (int x = 0; x < width; ++x) {
      std::uint32_t c = SwapRedBlue(colours[static_cast<std::size_t>(x)]);
      // A markerX of 0 or less draws no marker. The dashes are two rows long: rows 0 and 1 white,
      // 2 and 3 black.
      if (markerX > 0 && x == markerX) c = (y / 2) % 2 ? 0x000000u : 0xFFFFFFu;
      to[x] = c;
    }
  }
}

void DrawColumn(int x, int y0, int y1, std::uint32_t rgb, WindowPixels out) {
  if (x < 0 || x >= out.width) return;
  // The ends may come in either order and both are drawn: y0 = 5 and y1 = 2 fill rows 2 to 5.
  const int top = std::max(std::min(y0, y1), 0);
  const int bottom = std::min(std::max(y0, y1), out.height - 1);
  const std::uint32_t c = SwapRedBlue(rgb);
  for (int y = top; y <= bottom; ++y) RowOf(out, y)[x] = c;
}
