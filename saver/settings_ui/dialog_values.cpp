/*
 * Converts between stored settings and the numbers a dialog shows, and draws the dialog's colours.
 * Most conversions come in pairs, one toward the display and one back to storage, and the two
 * halves rely on each other's rounding, so change them together. Typed numbers are clamped on the
 * way in. Nothing is kept between calls: the random source belongs to the caller, and the tint and
 * texture code moves it on, so the number and order of draws affect whatever draws next.
 */
#include "settings_ui/dialog_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/log_slider.h"
#include "base/shared_random.h"
#include "colour/hls_colour.h"
#include "persist/render_scale.h"

namespace {

constexpr int kMinSlideSeconds = 16;
constexpr int kLongSlideMs = 30000;  // from here the final part is fixed
constexpr int kLongFinalMs = 10000;
constexpr int kShortFinalMs = 500;      // a final third shorter than this...
constexpr int kShortFinalBelow = 8000;  // ...below this is cut to half a second

constexpr double kIterationLow = 100, kIterationHigh = 4000;
constexpr int kIterationSliderEnd = 10000;

double IterationScale() { return std::log(kIterationHigh) - std::log(kIterationLow); }

// Copies byte by byte without decoding, so the text must be plain ASCII.
std::u16string Widen(const char* text) {
  std::u16string out;
  for (const char* c = text; *c != '\0'; ++c) out.push_back(static_cast<char16_t>(*c));
  return out;
}

std::uint32_t Byte(float channel) {
  return static_cast<std::uint32_t>(static_cast<int>(channel * 256) % 256);
}

std::uint32_t Pack(RgbUnit c) { return Byte(c.r) | Byte(c.g) << 8 | Byte(c.b) << 16; }

std::uint32_t Channel(std::uint32_t colour, int shift) { return colour >> shift & 0xFF; }

// 0.4 of the panel colour and 0.6 of the background, channel by channel.
std::uint32_t Mix(std::uint32_t panel, std::uint32_t background) {
  std::uint32_t out = 0;
  for (int shift : {0, 8, 16}) {
    // The weights add up to 1, so a channel stays within its byte and cannot spill into the next:
    // panel 200 over background 100 gives 140.
    const double c = 0.4 * Channel(panel, shift) + 0.6 * Channel(background, shift);
    out |= static_cast<std::uint32_t>(c) << shift;
  }
  return out;
}

RgbUnit ThemeColour(SharedRandom& random, double hueScale, double hueBase, float lightness,
                    double saturationScale, double saturationBase) {
  // Saturation first, then hue, as the tint has always been drawn.
  const double saturation = random.NextUnit() * saturationScale + saturationBase;
  // Kept as its own statement: C++ leaves the evaluation order of function arguments open, so
  // drawing inside the call could swap the two numbers.
  const double hue = random.NextUnit() * hueScale + hueBase;
  return HlsToRgb(static_cast<float>(hue), lightness, static_cast<float>(saturation));
}

}  // namespace

int SlideSecondsShown(int slideTime, int slideTimeF) {
  return static_cast<int>(slideTimeF / 1000.0 + slideTime / 1000.0 + 0.5);
}

// The two parts always add up to the whole time. 20 s splits into 19500 + 500 ms because its
// third, 6666, is under 8000; 24 s gives 16000 + 8000, and 30 s gives 20000 + 10000.
SlideTiming SlideTimingFor(int seconds) {
  const int total = std::max(seconds, kMinSlideSeconds) * 1000;
  SlideTiming t;
  if (total >= kLongSlideMs) {
    t.slideTimeF = kLongFinalMs;
  } else {
    const int third = total / 3;
    t.slideTimeF = third < kShortFinalBelow ? kShortFinalMs : third;
  }
  t.slideTime = total - t.slideTimeF;
  return t;
}

int ZoomCountShown(int slideZooms) { return slideZooms - 1; }
int SlideZoomsFor(int typed) { return std::clamp(typed, 1, 32) + 1; }

int CpuFor(int typed) { return std::clamp(typed, 5, 100); }
// Rounds to the nearest minute: 89 s shows 1, 90 s shows 2.
int SlowdownMinutesShown(int slowdownAfter) { return (slowdownAfter + 30) / 60; }
int SlowdownAfterFor(int typedMinutes) { return std::clamp(typedMinutes, 0, 999) * 60; }

int AntialiasQualityShown(int antialiasLevel) {
  return static_cast<int>(100 - (antialiasLevel - 2) * 99.0 / 30);
}

int AntialiasLevelFor(int quality) {
  // The 2.5 is the lowest level, 2, plus a half for rounding. That half absorbs the fraction cut
  // off when showing: level 3 shows 96, and 96 gives 3.71, so 3 again.
  return static_cast<int>((100 - std::clamp(quality, 1, 100)) * 30.0 / 99 + 2.5);
}

int IterationSliderPosition(int iterationRange) {
  const double p = (std::log(static_cast<double>(iterationRange)) - std::log(kIterationLow)) *
                       kIterationSliderEnd / IterationScale() +
                   0.5;
  // A range below 100 (not typed here, but stored files may hold one) has
  // a negative log; it sits at the slider's start.
  if (!(p > 0)) return 0;
  return std::min(static_cast<int>(p), kIterationSliderEnd);
}

int IterationRangeAt(int sliderPosition) {
  // Ranges are whole numbers, so a slider position need not survive the round trip: 5000 gives
  // 632, which maps back to 4998.
  return static_cast<int>(
      std::exp(sliderPosition * IterationScale() / kIterationSliderEnd + std::log(kIterationLow)) +
      0.5);
}

int IterationRangeFor(int typed) {
  return std::clamp(typed, static_cast<int>(kIterationLow), static_cast<int>(kIterationHigh));
}

int SliderPositionOf(double value, double low, double high) {
  return static_cast<int>(LogSlider(value, low, high, true) + 0.5);
}

double SliderValueFor(double typedPosition, double low, double high) {
  const double position = typedPosition >= 0 ? std::min(typedPosition, 100.0) : 0.0;  // NaN: 0
  // The ends must land inside the range whatever the rounding of the power.
  return std::clamp(LogSlider(position, low, high, false), low, high);
}

void ApplyTexturize(int typed, TextureSettings& texture, SharedRandom& random) {
  const int t = std::clamp(typed, 0, 100);
  texture.Texture = t != 0;
  texture.ContrastMax = static_cast<float>(t / 100.0);
  if (t == 0 && texture.Light3D) {
    texture.NumLights = 2;
    // t is 0 here, so the power term vanishes and Shadow becomes 0.05 whatever number is drawn;
    // the draw still advances the random stream.
    const double strength = std::min(1.0, 1.25 * t / 100);
    texture.Shadow = static_cast<float>(random.NextUnit() * 0.95 * std::pow(strength, 0.2) + 0.05);
  }
}

std::u16string FractalName(int function) {
  static constexpr const char* kNames[] = {
      "Original Mandelbrot (z^2 + c)", "2-way Symmetry (z^3 + c)", "3-Way Symmetry (z^4 + c)",
      "4-Way Symmetry (z^5 + c)",      "5-Way Symmetry (z^6 + c)", "6-Way Symmetry (z^7 + c)",
      "7-Way Symmetry (z^8 + c)",      "8-Way Symmetry (z^9 + c)"};
  // The bound must match the length of kNames; other values give an empty string.
  if (function < 0 || function >= 8) return {};
  return Widen(kNames[function]);
}

std::u16string ResolutionLabel(int resolution) {
  char text[16];
  // The cast truncates, so a scale of two thirds reads 66%.
  std::snprintf(text, sizeof text, "%ld%c", static_cast<long>(RenderScale(resolution) * 100), '%');
  return Widen(text);
}

DialogTheme DrawDialogTheme(SharedRandom& random) {
  DialogTheme theme;
  theme.backgroundStart = Pack(ThemeColour(random, 360, 0, 0.85f, 1, 0));
  theme.panelStart = Pack(ThemeColour(random, 50, 90, 0.95f, 0.6, 0.35));
  theme.backgroundEnd = Pack(ThemeColour(random, 360, 0, 0.5f, 1, 0));
  theme.panelEnd = Pack(ThemeColour(random, 50, 90, 0.33f, 0.6, 0.35));
  // Mixing waits until all four colours are drawn and uses no random numbers; each panel colour
  // blends with the background of its own end.
  theme.panelStart = Mix(theme.panelStart, theme.backgroundStart);
  theme.panelEnd = Mix(theme.panelEnd, theme.backgroundEnd);
  return theme;
}

std::uint32_t EditTint(std::uint32_t backgroundStart) {
  std::uint32_t out = 0;
  // Maps 0..255 onto 199..255, so the tint stays pale and each result fits its byte: 0 gives 199,
  // 128 gives 227, 255 gives 255. The division happens before the shift.
  for (int shift : {0, 8, 16}) out |= (Channel(backgroundStart, shift) * 56 + 51000) / 256 << shift;
  return out;
}
