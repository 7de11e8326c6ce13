/*
 * Saves and restores a palette's parameters through the PaletteStore interface, and provides a
 * store that keeps the values in memory. Two tables pair value names with Palette members, so
 * StorePalette and LoadPalette can loop over them. The integers and the common exponent on loading
 * are handled outside those loops. Loading overwrites the palette in place and leaves members
 * without a stored value as they were.
 */
#include "colour/palette_store.h"

#include "colour/palette.h"

double MemoryPaletteStore::ReadDouble(std::u16string_view subkey, std::u16string_view name,
                                      double fallback) {
  // find rather than operator[], so that reading a missing value does not insert one.
  const auto it = reals.find(Key(subkey, name));
  return it == reals.end() ? fallback : it->second;
}

std::uint32_t MemoryPaletteStore::ReadDword(std::u16string_view subkey, std::u16string_view name,
                                            std::uint32_t fallback) {
  // Only the integer map is searched: a value written as a real under the same name yields the
  // fallback.
  const auto it = dwords.find(Key(subkey, name));
  return it == dwords.end() ? fallback : it->second;
}

bool MemoryPaletteStore::WriteDouble(std::u16string_view subkey, std::u16string_view name,
                                     double value) {
  // Replaces an earlier value of the same key. Key copies both views, so the caller's strings need
  // not outlive the call.
  reals[Key(subkey, name)] = value;
  return true;
}

bool MemoryPaletteStore::WriteDword(std::u16string_view subkey, std::u16string_view name,
                                    std::uint32_t value) {
  dwords[Key(subkey, name)] = value;
  return true;
}

namespace {

// The names view string literals, which live as long as the program. A new real parameter needs an
// entry in both tables below to survive a save and a load.
struct RealField {
  std::u16string_view name;
  double Palette::*field;
};

// The order in which the reals are written.
constexpr RealField kStoredReals[] = {
    {u"MainOffset", &Palette::MainOffset},   {u"OffsetR", &Palette::OffsetR},
    {u"OffsetG", &Palette::OffsetG},         {u"OffsetB", &Palette::OffsetB},
    {u"ColorR", &Palette::ColorR},           {u"ColorG", &Palette::ColorG},
    {u"ColorB", &Palette::ColorB},           {u"ThetaR", &Palette::ThetaR},
    {u"ThetaG", &Palette::ThetaG},           {u"ThetaB", &Palette::ThetaB},
    {u"ContrastR", &Palette::ContrastR},     {u"ContrastG", &Palette::ContrastG},
    {u"ContrastB", &Palette::ContrastB},     {u"BrightnessR", &Palette::BrightnessR},
    {u"BrightnessG", &Palette::BrightnessG}, {u"BrightnessB", &Palette::BrightnessB},
    {u"ColorPowR", &Palette::ColorPowR},     {u"ColorPowG", &Palette::ColorPowG},
    {u"ColorPowB", &Palette::ColorPowB},     {u"ColorPowAll", &Palette::ColorPowAll},
    {u"SplitSkip", &Palette::SplitSkip},
};

// The order in which they are read back: the exponents before the levels,
// then the common exponent with the mean of the three as its default.
constexpr RealField kLoadedReals[] = {
    {u"MainOffset", &Palette::MainOffset},   {u"OffsetR", &Palette::OffsetR},
    {u"OffsetG", &Palette::OffsetG},         {u"OffsetB", &Palette::OffsetB},
    {u"ColorR", &Palette::ColorR},           {u"ColorG", &Palette::ColorG},
    {u"ColorB", &Palette::ColorB},           {u"ThetaR", &Palette::ThetaR},
    {u"ThetaG", &Palette::ThetaG},           {u"ThetaB", &Palette::ThetaB},
    {u"ColorPowR", &Palette::ColorPowR},     {u"ColorPowG", &Palette::ColorPowG},
    {u"ColorPowB", &Palette::ColorPowB},     {u"ContrastR", &Palette::ContrastR},
    {u"ContrastG", &Palette::ContrastG},     {u"ContrastB", &Palette::ContrastB},
    {u"BrightnessR", &Palette::BrightnessR}, {u"BrightnessG", &Palette::BrightnessG},
    {u"BrightnessB", &Palette::BrightnessB},
};

}  // namespace

void StorePalette(const Palette& palette, PaletteStore& store, std::u16string_view subkey) {
  for (const RealField& f : kStoredReals) store.WriteDouble(subkey, f.name, palette.*f.field);
  // The casts carry negative numbers unchanged through the unsigned store: -1 is written as
  // 0xFFFFFFFF, and the cast back in LoadPalette makes it -1 again.
  store.WriteDword(subkey, u"SplitAt", static_cast<std::uint32_t>(palette.SplitAt));
  store.WriteDword(subkey, u"DoHLS", static_cast<std::uint32_t>(palette.DoHLS));
}

void LoadPalette(Palette& palette, PaletteStore& store, std::u16string_view subkey,
                 SharedRandom& random) {
  for (const RealField& f : kLoadedReals) {
    palette.*f.field = store.ReadDouble(subkey, f.name, palette.*f.field);
  }
  // Must follow the loop, since the mean uses the exponents just loaded: 0.5, 1.0 and 1.5 give a
  // default of 1.0.
  const double meanPower = (palette.ColorPowR + palette.ColorPowG + palette.ColorPowB) / 3;
  palette.ColorPowAll = store.ReadDouble(subkey, u"ColorPowAll", meanPower);
  palette.DoHLS = static_cast<std::int32_t>(
      store.ReadDword(subkey, u"DoHLS", static_cast<std::uint32_t>(palette.DoHLS)));
  // The marker survives only if the palette still held it and the store had no MainOffset, or had
  // the marker itself. The exact comparison works because the value is copied, not computed.
  // GeneratePalette multiplies its exponents by ColorPowAll, so that has to be loaded first. The
  // new palette is not written back here.
  if (palette.MainOffset == kUnsetPaletteMarker) palette.GeneratePalette(random, 100.0, true);
  // The loop wrote the members directly, so the change has to be flagged here.
  palette.dirty = true;
}
