#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/web_page_address.h"  // WebPageAddress, which the dialog uses too
#include "engine/texture_settings.h"

class SharedRandom;

// What the settings dialog shows for a setting and what it stores for what
// the user typed or slid. Each pair is one rule; the dialog procedure only
// moves numbers between these and its controls.

// "Time Between Images": the seconds shown, and the two stored parts for the
// seconds typed (at least 16; the final part takes a third of short times).
struct SlideTiming {
  int slideTime = 0;   // ms
  int slideTimeF = 0;  // ms
};
int SlideSecondsShown(int slideTime, int slideTimeF);
SlideTiming SlideTimingFor(int seconds);

// "Number of Zooms before location change": the box shows one less than
// SlideZooms; 1..32 may be typed.
int ZoomCountShown(int slideZooms);
int SlideZoomsFor(int typed);

// "Max CPU Usage" (5..100 %) and "Lower CPU after" (minutes, stored in s).
int CpuFor(int typed);
int SlowdownMinutesShown(int slowdownAfter);
int SlowdownAfterFor(int typedMinutes);

// "Antialias Quality" 1..100 against AntialiasLevel 32..2.
int AntialiasQualityShown(int antialiasLevel);
int AntialiasLevelFor(int quality);

// "Iteration Range": its slider runs 0..10000 on a logarithmic scale from
// 100 to 4000; the box takes 100..4000.
int IterationSliderPosition(int iterationRange);
int IterationRangeAt(int sliderPosition);
int IterationRangeFor(int typed);

// The logarithmic sliders 0..100 of the colour panel.
inline constexpr double kVarianceLow = 25, kVarianceHigh = 500;  // Random
inline constexpr double kHuesLow = 0.125, kHuesHigh = 8;         // ColorPowAll
inline constexpr double kCyclingLow = 0.1, kCyclingHigh = 10;    // RotateSpeed
int SliderPositionOf(double value, double low, double high);
// The value stored at OK for the position typed into a slider's box: taken
// within the slider's 0..100, as while the dialog is open, so that the next
// load accepts it (the catalogue's range is the slider's).
double SliderValueFor(double typedPosition, double low, double high);

// "Texturize" 0..100 as set at OK: the strength, the texturing flag, and
// with no texture but the landscape light a flat two-light shadow.
void ApplyTexturize(int typed, TextureSettings& texture, SharedRandom& random);

// The list texts.
std::u16string FractalName(int function);        // 0..7
std::u16string ResolutionLabel(int resolution);  // 0..7, e.g. "66%"

// The dialog's tint, drawn once per process: the gradient's two corners and
// the panel colours between them, as red + 256 x green + 65536 x blue.
struct DialogTheme {
  std::uint32_t backgroundStart = 0;  // 0: not drawn yet
  std::uint32_t panelStart = 0;
  std::uint32_t backgroundEnd = 0;
  std::uint32_t panelEnd = 0;
};
DialogTheme DrawDialogTheme(SharedRandom& random);
// The pale tint of the edit boxes.
std::uint32_t EditTint(std::uint32_t backgroundStart);
