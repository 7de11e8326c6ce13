#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

class SharedRandom;
struct Palette;

// The little the palette needs from the settings store: reals and 32-bit
// integers by subkey and value name (UTF-16, as the store keeps them). Reads
// fall back to the given default; writes report whether they happened (the
// palette ignores the answer). An adapter over the settings store forwards
// these to its ReadRegDouble, ReadRegDword, WriteRegDouble and WriteRegDword.
class PaletteStore {
 public:
  virtual ~PaletteStore() = default;
  virtual double ReadDouble(std::u16string_view subkey, std::u16string_view name,
                            double fallback) = 0;
  virtual std::uint32_t ReadDword(std::u16string_view subkey, std::u16string_view name,
                                  std::uint32_t fallback) = 0;
  virtual bool WriteDouble(std::u16string_view subkey, std::u16string_view name, double value) = 0;
  virtual bool WriteDword(std::u16string_view subkey, std::u16string_view name,
                          std::uint32_t value) = 0;
};

// Keeps values in memory; reals and integers live apart, as they do in the
// registry under different value kinds.
class MemoryPaletteStore final : public PaletteStore {
 public:
  double ReadDouble(std::u16string_view subkey, std::u16string_view name, double fallback) override;
  std::uint32_t ReadDword(std::u16string_view subkey, std::u16string_view name,
                          std::uint32_t fallback) override;
  bool WriteDouble(std::u16string_view subkey, std::u16string_view name, double value) override;
  bool WriteDword(std::u16string_view subkey, std::u16string_view name,
                  std::uint32_t value) override;

  using Key = std::pair<std::u16string, std::u16string>;
  std::map<Key, double> reals;
  std::map<Key, std::uint32_t> dwords;
};

inline constexpr std::u16string_view kColourSubkey = u"SS\\Color";

// Writes the palette's parameters under `subkey`.
void StorePalette(const Palette& palette, PaletteStore& store, std::u16string_view subkey);
// Reads them back, each defaulting to its current value. The split is not
// read. A palette never stored before is generated afresh (variance 100, full
// range), drawing from `random`.
void LoadPalette(Palette& palette, PaletteStore& store, std::u16string_view subkey,
                 SharedRandom& random);
