// Arbitrary bytes as the Linux settings file. The parser must take what it
// can; formatting what it took and parsing that again must give the same
// tree and the same text; and the catalogue must load from any tree.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "persist/memory_settings_store.h"
#include "persist/settings_text.h"
#include "base/shared_random.h"
#include "persist/all_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const SettingsTree tree = ParseSettingsText(bytes);
  const std::string text = FormatSettingsText(tree);
  const SettingsTree again = ParseSettingsText(text);
  if (!(again == tree)) __builtin_trap();
  if (FormatSettingsText(again) != text) __builtin_trap();

  MemorySettingsStore store;
  store.tree = tree;
  SharedRandom random;
  SettingsLoadSteps steps;
  steps.random = &random;
  static Settings settings;
  for (RunKind kind : {RunKind::Configuration, RunKind::Other}) {
    settings.location = {};
    settings.colour = {};
    settings.palette = Palette(16);  // short: generation only draws parameters
    LoadAllSettings(store, settings, kind, &steps);
    if (settings.location.Function < 0 || settings.location.Function > 7) __builtin_trap();
    if (settings.app.Resolution < 0 || settings.app.Resolution > 7) __builtin_trap();
  }
  return 0;
}
