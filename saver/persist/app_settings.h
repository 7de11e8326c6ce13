#pragma once
#include <array>
#include <cstdint>
#include <string>

// Settings of the slideshow, the governor, image export and the run as a
// whole, with the catalogue's defaults.
struct AppSettings {
  bool RandomFunction = true;  // "Choose Fractal Randomly"
  bool UserMoved = false;      // the user changed the view in this run
  int Resolution = 0;          // index into kRenderScaleTable
  int SlideTime = 50000;       // ms, main part of "Time Between Images"
  int SlideTimeF = 10000;      // ms, final part
  int SlideZooms = 4;          // zooms before the location changes
  int SlowdownAfter = 3600;    // s, "Lower CPU after"
  bool LetFinish = true;
  bool JuliaZooms = true;      // "Include Julia Sets"
  int CPU = 97;                // percent, "Max CPU Usage"
  bool SaveSettings = true;    // a saved image gets a location file beside it
  std::u16string AutoSaveDir;  // empty until image export determines it
  std::u16string AutoSavePrefix = u"KM-";
  int NextIndex = 1;
  std::u16string WebSite = u"https://www.brindlewick.com";  // the maker's pages
  std::array<std::uint8_t, 64> Custom{};                    // reserved, kept across runs

  bool operator==(const AppSettings&) const = default;
};
