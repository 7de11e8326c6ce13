// Every numeric value a location file or the settings store can bring in, at
// its extremes: a tiny picture of what was read must be drawn quickly, in
// bounded memory, and nothing that is not a number may be written back.
// Each render runs in a child process with a time limit (and, outside the
// address sanitizer, an address-space limit), so a runaway is a failure, not
// a hung or killed test run.
#ifndef _WIN32

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "frame_render.h"
#include "persist/all_settings.h"
#include "persist/location_text.h"
#include "persist/memory_settings_store.h"
#include "persist/settings_catalogue.h"
#include "scene.h"

namespace {

constexpr const char*
    kExtremes[] = {"2147483647", "-2147483648", "0",      "-1",     "nan",
                   "inf",        "-inf",        "1e308",  "-1e308", "4294967295",
                   "-nan",       "1e-308",      "3.4e38", "-3.4e38"};  // the last: single precision

// A stored DWORD's extremes, as the 32 bits the store holds.
constexpr std::uint32_t kDwordExtremes[] = {0x7FFFFFFF, 0x80000000, 0, 0xFFFFFFFF, 1, 0xFFFFFFFE};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

bool HasNonNumber(const std::u16string& text) {
  std::string lower;
  for (const char16_t c : text) lower += static_cast<char>(std::tolower(c < 0x80 ? c : '?'));
  return lower.find("nan") != std::string::npos || lower.find("inf") != std::string::npos;
}

// Exit codes of the child.
enum Child : int { kDrawn = 0, kReadNonNumber = 10, kWroteNonNumber = 11, kNoPicture = 12 };

// Runs `prepare` and a 16x12 render of its scene in a child with a time and
// memory budget. Returns the child's exit code, or 128 + signal.
int RenderInChild(const std::function<void(Scene&)>& prepare) {
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(60);
    if (!kAddressSanitizer) {
      const rlimit cap{rlim_t{1} << 30, rlim_t{1} << 30};
      setrlimit(RLIMIT_AS, &cap);
    }
    Scene scene;
    prepare(scene);
    if (HasNonNumber(FormatLocationText(scene.settings))) _exit(kReadNonNumber);
    FrameRequest request;
    request.size = {16, 12};
    request.threads = 1;
    const FrameResult frame = RenderFrame(scene, request, {});
    if (frame.picture.pixels.empty()) _exit(kNoPicture);
    if (HasNonNumber(FormatLocationText(scene.settings))) _exit(kWroteNonNumber);
    _exit(kDrawn);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The keys of every line the writer produces, with the header of its section.
std::vector<std::pair<std::u16string, std::u16string>> WrittenKeys(const std::u16string& text) {
  std::vector<std::pair<std::u16string, std::u16string>> keys;
  std::u16string header;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find(u"\r\n", at);
    const std::u16string line = text.substr(at, end - at);
    at = end + 2;
    if (line.front() == u'[') {
      header = line;
    } else {
      keys.emplace_back(header, line.substr(0, line.find(u'=')));
    }
  }
  return keys;
}

// The text with the value of key in section replaced.
std::u16string WithValue(const std::u16string& text, const std::u16string& header,
                         const std::u16string& key, const std::string& value) {
  const std::size_t section = text.find(header + u"\r\n");
  const std::size_t line = text.find(u"\r\n" + key + u"=", section) + 2;
  const std::size_t end = text.find(u"\r\n", line);
  return text.substr(0, line) + key + u"=" + std::u16string(value.begin(), value.end()) +
         text.substr(end);
}

std::string Narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }

}  // namespace

TEST(ExtremeValues, EveryLocationFileValueDrawsATinyPicture) {
  Settings start;
  start.palette.MainOffset = 0.0;
  const std::u16string base = FormatLocationText(start);
  const auto keys = WrittenKeys(base);
  ASSERT_GT(keys.size(), 60u);
  for (const auto& [header, key] : keys) {
    for (const char* value : kExtremes) {
      SCOPED_TRACE(Narrow(header) + " " + Narrow(key) + "=" + value);
      const std::u16string text = WithValue(base, header, key, value);
      const int result = RenderInChild([&text](Scene& scene) {
        const std::u16string_view view = text;
        ReadLocationText(scene.settings, nullptr, &view, nullptr);
      });
      EXPECT_EQ(result, kDrawn);
    }
  }
}

TEST(ExtremeValues, EveryStoredNumberDrawsATinyPicture) {
  for (const CatalogueEntry& entry : SettingsCatalogue()) {
    if (entry.kind == ValueKind::String || entry.kind == ValueKind::Binary) continue;
    std::vector<std::string> values;
    if (entry.kind == ValueKind::Real) {
      values.assign(std::begin(kExtremes), std::end(kExtremes));
    } else {
      for (const std::uint32_t v : kDwordExtremes) values.push_back(std::to_string(v));
    }
    for (const std::string& value : values) {
      SCOPED_TRACE(Narrow(entry.subkey) + " " + Narrow(entry.name) + "=" + value);
      MemorySettingsStore store;
      if (entry.kind == ValueKind::Real) {
        WriteRegString(store, entry.subkey, entry.name, std::u16string(value.begin(), value.end()));
      } else {
        WriteRegDword(store, entry.subkey, entry.name,
                      static_cast<std::uint32_t>(std::stoul(value)));
      }
      // The next-location values are read only when the hand-over is pending.
      WriteRegDouble(store, kLocationKey, u"NewZoom", 0.01);
      const int result = RenderInChild([&store](Scene& scene) {
        LoadAllSettings(store, scene.settings, RunKind::Other, nullptr);
        if (scene.settings.location.Zoom < 0) {
          scene.settings.location = FreshStartView(16, 12, kSaverReferenceHeight);
        }
      });
      EXPECT_EQ(result, kDrawn);
    }
  }
}

#endif  // _WIN32
