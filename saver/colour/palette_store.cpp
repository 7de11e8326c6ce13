#include "colour/palette_store.h"

#include "colour/palette.h"

double MemoryPaletteStore::ReadDouble(std::wstring_view subkey, std::wstring_view name,
                                      double fallback) {
  const auto it = reals.find(Key(subkey, name));
  return it == reals.end() ? fallback : it->second;
}

std::uint32_t MemoryPaletteStore::ReadDword(std::wstring_view subkey, std::wstring_view name,
                                            std::uint32_t fallback) {
  const auto it = dwords.find(Key(subkey, name));
  return it == dwords.end() ? fallback : it->second;
}

bool MemoryPaletteStore::WriteDouble(std::wstring_view subkey, std::wstring_view name,
                                     double value) {
  reals[Key(subkey, name)] = value;
  return true;
}

bool MemoryPaletteStore::WriteDword(std::wstring_view subkey, std::wstring_view name,
                                    std::uint32_t value) {
  dwords[Key(subkey, name)] = value;
  return true;
}

namespace {

struct RealField {
  std::wstring_view name;
  double Palette::*field;
};

// The order in which the reals are written.
constexpr RealField kStoredReals[] = {
    {L"MainOffset", &Palette::MainOffset},   {L"OffsetR", &Palette::OffsetR},
    {L"OffsetG", &Palette::OffsetG},         {L"OffsetB", &Palette::OffsetB},
    {L"ColorR", &Palette::ColorR},           {L"ColorG", &Palette::ColorG},
    {L"ColorB", &Palette::ColorB},           {L"ThetaR", &Palette::ThetaR},
    {L"ThetaG", &Palette::ThetaG},           {L"ThetaB", &Palette::ThetaB},
    {L"ContrastR", &Palette::ContrastR},     {L"ContrastG", &Palette::ContrastG},
    {L"ContrastB", &Palette::ContrastB},     {L"BrightnessR", &Palette::BrightnessR},
    {L"BrightnessG", &Palette::BrightnessG}, {L"BrightnessB", &Palette::BrightnessB},
    {L"ColorPowR", &Palette::ColorPowR},     {L"ColorPowG", &Palette::ColorPowG},
    {L"ColorPowB", &Palette::ColorPowB},     {L"ColorPowAll", &Palette::ColorPowAll},
    {L"SplitSkip", &Palette::SplitSkip},
};

// The order in which they are read back: the exponents before the levels,
// then the common exponent with the mean of the three as its default.
constexpr RealField kLoadedReals[] = {
    {L"MainOffset", &Palette::MainOffset},   {L"OffsetR", &Palette::OffsetR},
    {L"OffsetG", &Palette::OffsetG},         {L"OffsetB", &Palette::OffsetB},
    {L"ColorR", &Palette::ColorR},           {L"ColorG", &Palette::ColorG},
    {L"ColorB", &Palette::ColorB},           {L"ThetaR", &Palette::ThetaR},
    {L"ThetaG", &Palette::ThetaG},           {L"ThetaB", &Palette::ThetaB},
    {L"ColorPowR", &Palette::ColorPowR},     {L"ColorPowG", &Palette::ColorPowG},
    {L"ColorPowB", &Palette::ColorPowB},     {L"ContrastR", &Palette::ContrastR},
    {L"ContrastG", &Palette::ContrastG},     {L"ContrastB", &Palette::ContrastB},
    {L"BrightnessR", &Palette::BrightnessR}, {L"BrightnessG", &Palette::BrightnessG},
    {L"BrightnessB", &Palette::BrightnessB},
};

constexpr double kUnsetMarker = 1967.0;

}  // namespace

void StorePalette(const Palette& palette, PaletteStore& store, std::wstring_view subkey) {
  for (const RealField& f : kStoredReals) store.WriteDouble(subkey, f.name, palette.*f.field);
  store.WriteDword(subkey, L"SplitAt", static_cast<std::uint32_t>(palette.SplitAt));
  store.WriteDword(subkey, L"DoHLS", static_cast<std::uint32_t>(palette.DoHLS));
}

void LoadPalette(Palette& palette, PaletteStore& store, std::wstring_view subkey,
                 SharedRandom& random) {
  for (const RealField& f : kLoadedReals) {
    palette.*f.field = store.ReadDouble(subkey, f.name, palette.*f.field);
  }
  const double meanPower = (palette.ColorPowR + palette.ColorPowG + palette.ColorPowB) / 3;
  palette.ColorPowAll = store.ReadDouble(subkey, L"ColorPowAll", meanPower);
  palette.DoHLS = static_cast<std::int32_t>(
      store.ReadDword(subkey, L"DoHLS", static_cast<std::uint32_t>(palette.DoHLS)));
  if (palette.MainOffset == kUnsetMarker) palette.GeneratePalette(random, 100.0, true);
  palette.dirty = true;
}
