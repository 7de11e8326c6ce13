#pragma once
#include <cstdint>
#include <optional>
#include <vector>

class JobRunner;
class SharedRandom;

inline constexpr int kPaletteLength = 65536;
inline constexpr int kPaletteSpare = 156;  // entries computed beyond the length

// Three real channel levels before truncation and clamping.
struct ChannelLevels {
  double r;
  double g;
  double b;
};

// MainOffset of a palette that was never generated or stored.
inline constexpr double kUnsetPaletteMarker = 1967.0;

// Turns an escape position into a colour: each channel is a cosine wave along
// the palette index with its own frequency, phase, offset, exponent, contrast
// and brightness, optionally read as hue, lightness and saturation. The table
// holds length + 156 packed colours (red in the low byte); entry 0 is the
// background. Belongs to the user-interface thread.
struct Palette {
  explicit Palette(int length = kPaletteLength);

  std::vector<std::uint32_t> table;
  std::vector<std::uint32_t> fadeFrom;  // colours being faded out
  std::vector<std::uint32_t> fadeOut;   // blend of the current fade step
  std::uint32_t fadeStep = 0;           // 0 = no fade running
  std::uint32_t fadeSteps = 12;
  std::int32_t SplitAt = 0;
  double SplitSkip = 0.0;
  double ThetaR = -0.00014747102708054274;
  double ThetaG = -0.00016033050064196607;
  double ThetaB = 0.00011030832825624597;
  double ColorR = 2.2525219326238815;
  double ColorG = 3.9269908169872414;
  double ColorB = 0.5642300405847269;
  double ContrastR = 1.0, ContrastG = 1.0, ContrastB = 1.0;
  double BrightnessR = 0.5, BrightnessG = 0.5, BrightnessB = 0.5;
  double MainOffset = kUnsetPaletteMarker;
  double OffsetR = 0.0, OffsetG = 0.0, OffsetB = 0.0;
  double ColorPowR = 1.0, ColorPowG = 1.0, ColorPowB = 1.0;
  double ColorPowAll = 1.0;
  std::int32_t DoHLS = 0;
  std::uint32_t Background = 0;
  std::int32_t length;
  double Gamma = 1.66;
  bool fadeHold = false;
  bool dirty = true;
  double savedContrast[3] = {0.0, 0.0, 0.0};
  double savedBrightness[3] = {0.0, 0.0, 0.0};
  // When set, rebuilds spread the table over these workers (the calling
  // thread waits for them); a drag preview rebuilds on every mouse move.
  JobRunner* buildRunner = nullptr;

  // Recomputes every entry; shift 0 and stretch 1 give the stored palette,
  // other values preview a drag without touching the parameters.
  void BuildTable(double shift, double stretch);
  // The table to colour with: rebuilt when dirty; during a fade the blend of
  // the next step.
  const std::uint32_t* DisplayTable();
  void StartFade(bool start, int steps);
  void HoldFade(bool hold);
  void GeneratePalette(SharedRandom& random, double variance, bool keepMax);

  void SetBackground(std::uint32_t colour);
  void SetGamma(double g);
  void SetHues(double v);
  void SetSplit(double fraction, double skip);
  double SplitPosition() const;
  // Adds r, g, b to the channel offsets (each when given); `all` moves the
  // main offset, or the mean of r, g, b when all three are given.
  void ShiftPalette(std::optional<double> all, std::optional<double> r = std::nullopt,
                    std::optional<double> g = std::nullopt, std::optional<double> b = std::nullopt);
  void StretchPalette(double k);
  void ScaleHues(double n);
  void SaveLevels();
  void AdjustBrightness(double d);
  void AdjustContrast(double d);

  // The colour levels of one palette position under a preview shift and
  // stretch (the same for all three channels).
  ChannelLevels PaletteColour(double x, double shift, double stretch) const;

 private:
  void FillFadeOut();
  void BakeFade();
  void EnsureWarp();
  void BuildEntries(int first, int end, double shift, double stretch);
  static void BuildJob(void* context, int job);

  std::vector<double> warp_;  // palette position of every table index
  double warpGamma_ = 0.0;
};

// Packs three real levels: truncation toward zero, then clamped to 0..255.
std::uint32_t PackLevels(const ChannelLevels& levels);
