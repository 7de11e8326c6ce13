#pragma once
#include <cstdint>
#include <vector>

#include "colour/colour_settings.h"
#include "colour/display_state.h"
#include "colour/palette.h"
#include "engine/pixel_buffers.h"
#include "engine/render_settings.h"
#include "engine/texture_settings.h"

// A small picture with everything colouring needs: planes, palette,
// settings and the display state wired together. Texture and light are off
// and the background is plain black unless a test says otherwise.
struct ColourScene {
  ColourScene(int w, int h) {
    planes.Resize(w, h);
    texture.Texture = false;
    texture.Light3D = false;
    colour.BackShading = 0.0f;
    palette.SetBackground(0);
    display.planes = &planes;
    display.palette = &palette;
    display.colour = &colour;
    display.render = &render;
    display.texture = &texture;
    display.frameImage.Resize(w, h);
    display.cachedImage.Resize(w, h);
    display.refinedImage.Resize(w, h);
    BuildBlendTable(display.blendTable, colour.BlackBlending);
  }

  // Plane row 0 is the top of the picture.
  void Set(int x, int planeRow, std::uint32_t count, std::uint8_t state, float frac = 0.0f,
           float shade = -1.0f, std::uint8_t coverage = 255) {
    const std::size_t i = planes.Index(x, planeRow);
    planes.iteration[i] = PackCell(count, state);
    planes.smoothing[i] = frac;
    planes.shading[i] = shade;
    planes.coverage[i] = coverage;
  }

  // The pixel showing plane cell (x, planeRow), red in the low byte.
  std::uint32_t Pixel(int x, int planeRow) const {
    return PixelOf(display.frameImage, x, planeRow);
  }
  std::uint32_t PixelOf(const ImageBitmap& image, int x, int planeRow) const {
    const std::uint32_t bgr = image.Row(planes.height - 1 - planeRow)[x];
    return (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
  }

  PixelBuffers planes;
  Palette palette;
  ColourSettings colour;
  RenderSettings render;
  TextureSettings texture;
  DisplayState display;
};

// A table whose entry i shows i: entries 1.. are i | 0x400000, entry 0 black.
inline std::vector<std::uint32_t> IndexTable(int length) {
  std::vector<std::uint32_t> t(static_cast<std::size_t>(length) + 156);
  for (std::size_t i = 1; i < t.size(); ++i) t[i] = static_cast<std::uint32_t>(i) | 0x400000u;
  t[0] = 0;
  return t;
}

inline int IndexOf(std::uint32_t pixel) {
  return (pixel & 0x400000u) ? static_cast<int>(pixel & 0x3FFFFu) : 0;
}
