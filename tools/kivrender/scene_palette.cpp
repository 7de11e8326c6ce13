#include "scene_palette.h"

#include "app/shared_random.h"

void ApplyPaletteValues(const PaletteValues& v, std::uint32_t background, Palette& p) {
  p.MainOffset = v.MainOffset;
  p.OffsetR = v.OffsetR;
  p.OffsetG = v.OffsetG;
  p.OffsetB = v.OffsetB;
  p.ColorR = v.ColorR;
  p.ColorG = v.ColorG;
  p.ColorB = v.ColorB;
  p.ThetaR = v.ThetaR;
  p.ThetaG = v.ThetaG;
  p.ThetaB = v.ThetaB;
  p.ContrastR = v.ContrastR;
  p.ContrastG = v.ContrastG;
  p.ContrastB = v.ContrastB;
  p.BrightnessR = v.BrightnessR;
  p.BrightnessG = v.BrightnessG;
  p.BrightnessB = v.BrightnessB;
  p.ColorPowR = v.ColorPowR;
  p.ColorPowG = v.ColorPowG;
  p.ColorPowB = v.ColorPowB;
  p.ColorPowAll = v.ColorPowAll;
  p.DoHLS = v.DoHLS;
  p.SplitAt = v.SplitAt;
  p.SplitSkip = v.SplitSkip;
  p.SetGamma(v.Gamma);
  p.SetBackground(background);
  p.dirty = true;
}

PaletteValues PaletteValuesOf(const Palette& p) {
  PaletteValues v;
  v.MainOffset = p.MainOffset;
  v.OffsetR = p.OffsetR;
  v.OffsetG = p.OffsetG;
  v.OffsetB = p.OffsetB;
  v.ColorR = p.ColorR;
  v.ColorG = p.ColorG;
  v.ColorB = p.ColorB;
  v.ThetaR = p.ThetaR;
  v.ThetaG = p.ThetaG;
  v.ThetaB = p.ThetaB;
  v.ContrastR = p.ContrastR;
  v.ContrastG = p.ContrastG;
  v.ContrastB = p.ContrastB;
  v.BrightnessR = p.BrightnessR;
  v.BrightnessG = p.BrightnessG;
  v.BrightnessB = p.BrightnessB;
  v.ColorPowR = p.ColorPowR;
  v.ColorPowG = p.ColorPowG;
  v.ColorPowB = p.ColorPowB;
  v.ColorPowAll = p.ColorPowAll;
  v.DoHLS = p.DoHLS;
  v.SplitAt = p.SplitAt;
  v.SplitSkip = p.SplitSkip;
  v.Gamma = p.Gamma;
  return v;
}

ColourSettings ColourSettingsOf(const Settings& s) {
  ColourSettings c;
  c.BlackBlending = s.colour.BlackBlending;
  c.BackShading = s.colour.BackShading;
  c.AutoStretch = s.colour.AutoStretch;
  c.Enhance = s.colour.Enhance;
  c.Background = static_cast<std::uint32_t>(s.colour.Background);
  c.Gamma = s.palette.Gamma;
  c.Random = s.app.Random;
  c.Maximize = s.app.Maximize;
  c.RotateSpeed = s.app.RotateSpeed;
  return c;
}

void ScenePaletteLink::GenerateUnset(Settings& settings) {
  palette_.GeneratePalette(TheSharedRandom(), 100.0, true);
  settings.palette = PaletteValuesOf(palette_);
}

void ScenePaletteLink::Rebuild(const Settings& settings) {
  ApplyPaletteValues(settings.palette, static_cast<std::uint32_t>(settings.colour.Background),
                     palette_);
}
