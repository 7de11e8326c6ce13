#pragma once
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "persist/settings.h"
#include "persist/settings_store.h"

// Every value the program keeps in the store, as one table: where it lives,
// how it is encoded, its default, when it is written, and the field of
// Settings that holds it. LoadAllSettings and StoreAllSettings walk this
// table; the settings dialog takes ranges from it. The rows are in the order
// in which they are loaded, because some defaults are values loaded before.

inline constexpr std::u16string_view kLocationKey = u"SS\\Location";
inline constexpr std::u16string_view kOptionsKey = u"SS\\Options";
inline constexpr std::u16string_view kColorKey = u"SS\\Color";
inline constexpr std::u16string_view kTextureKey = u"SS\\Texture";

enum class ValueKind { Dword, Flag, Real, String, Binary };

// When StoreAllSettings writes the value.
enum class SaveRule {
  EveryExit,        // A
  NotAfterPreview,  // N
  AfterDialog,      // C: only when the settings dialog ran in this process
  HandOver,         // Q: by the next-location hand-over
  Never,            // -: never by StoreAllSettings (a feature may write it itself)
};

// How LoadAllSettings obtains the value.
enum class LoadRule {
  Read,               // read from the store
  StartValue,         // not read; every run starts from the default
  HandOver,           // read by the next-location rule only
  OnDemand,           // read by its own feature when needed (image export)
  ByPalette,          // loaded and stored with the rest of the palette (LoadPaletteSettings,
                      // StorePaletteSettings), when the sequence meets MainOffset
  PaletteStoredOnly,  // stored with the palette, never loaded: every run starts
                      // from the field's value
};

// Where a missing value's default comes from.
enum class DefaultRule {
  Fixed,         // the row's fallback
  Current,       // the field's value before loading (the new palette's values)
  LoadedAValue,  // the AValue just loaded
  LoadedBValue,  // the BValue just loaded
  LoadedRotate,  // the Rotate just loaded
  MeanColorPow,  // the mean of the three ColorPow values just loaded
  Slider,        // LogSlider(fallback, low, high): a slider position
};

enum class FieldType { Int, UInt, Bool, Double, Float, Text, Block };
using CustomBlock = std::array<std::uint8_t, 64>;

struct FieldRef {
  FieldType type = FieldType::Int;
  void* (*address)(Settings&) = nullptr;
};

template <typename T>
constexpr FieldType FieldTypeOf() {
  if constexpr (std::is_same_v<T, int>)
    return FieldType::Int;
  else if constexpr (std::is_same_v<T, std::uint32_t>)
    return FieldType::UInt;
  else if constexpr (std::is_same_v<T, bool>)
    return FieldType::Bool;
  else if constexpr (std::is_same_v<T, double>)
    return FieldType::Double;
  else if constexpr (std::is_same_v<T, float>)
    return FieldType::Float;
  else if constexpr (std::is_same_v<T, std::u16string>)
    return FieldType::Text;
  else {
    static_assert(std::is_same_v<T, CustomBlock>, "no stored form for this field type");
    return FieldType::Block;
  }
}

// The field Group.Member of Settings.
template <auto Group, auto Member>
constexpr FieldRef Field() {
  using T = std::remove_reference_t<decltype(std::declval<Settings&>().*Group.*Member)>;
  return {FieldTypeOf<T>(), [](Settings& s) -> void* { return &(s.*Group.*Member); }};
}

// The values a setting's use can take. A value outside them, or one that is
// not a number, is treated as missing wherever it comes from (the store, a
// location file, the location queue): the default stands instead. Wider than
// the dialog's range where older files may hold more; never wider than what
// the renderer and the colourizer can draw in bounded time and memory.
struct UsableRange {
  double low = -std::numeric_limits<double>::max();
  double high = std::numeric_limits<double>::max();
};

struct CatalogueEntry {
  std::u16string_view name;
  std::u16string_view subkey;
  ValueKind kind = ValueKind::Dword;
  bool single = false;  // a real held in single precision
  double fallback = 0.0;
  DefaultRule from = DefaultRule::Fixed;
  SaveRule save = SaveRule::NotAfterPreview;
  LoadRule load = LoadRule::Read;
  double low = 0.0;   // the dialog's range (both 0: none); for strings, high
  double high = 0.0;  // is the longest text kept
  UsableRange use{};  // default: any finite number (held in single precision: any float)
  FieldRef field;
};

std::span<const CatalogueEntry> SettingsCatalogue();
const CatalogueEntry* FindCatalogueEntry(std::u16string_view subkey, std::u16string_view name);

// The value as the row's use may take it, or nothing when it is not a number
// or lies outside the row's usable range (the value then counts as missing).
std::optional<double> UsableValue(const CatalogueEntry& entry, double value);

// Reads one row's value into settings, applying its default rule.
void LoadCatalogueEntry(SettingsStore& store, const CatalogueEntry& entry, Settings& settings);
// Writes one row's value from settings.
bool StoreCatalogueEntry(SettingsStore& store, const CatalogueEntry& entry,
                         const Settings& settings);
// Sets one row's field to its default (rules that need loaded values use the
// current ones).
void ResetCatalogueEntry(const CatalogueEntry& entry, Settings& settings);

// A numeric row's field as a number: flags give 1 or 0, unsigned fields
// their unsigned value. Text and block rows give 0.
double CatalogueNumber(const CatalogueEntry& entry, const Settings& settings);
// Sets a numeric row's field: integer fields take `integer`; flags and reals
// take `integer` when `useInteger`, else `real` (narrowed for single fields).
void SetCatalogueNumber(const CatalogueEntry& entry, Settings& settings, double real,
                        std::int32_t integer, bool useInteger);
