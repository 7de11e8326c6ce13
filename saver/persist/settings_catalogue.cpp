#include "persist/settings_catalogue.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "base/log_slider.h"

namespace {

using S = Settings;
using L = FractalLocation;
using R = RenderSettings;
using T = TextureSettings;
using P = Palette;
using C = ColourSettings;
using A = AppSettings;

constexpr ValueKind kDword = ValueKind::Dword;
constexpr ValueKind kFlag = ValueKind::Flag;
constexpr ValueKind kReal = ValueKind::Real;
// The functions below do not look at a row's save or load rule. Whoever walks the rows must test
// them first, as LoadPaletteSettings does with the load rule; StoreCatalogueEntry would write even
// a row marked Never.
constexpr SaveRule kA = SaveRule::EveryExit;
constexpr SaveRule kC = SaveRule::AfterDialog;
constexpr SaveRule kQ = SaveRule::HandOver;
constexpr SaveRule kNever = SaveRule::Never;

// Ranges of use (see UsableRange).
// An index into one of the 8-entry tables (functions, render scales).
constexpr UsableRange kTableIndex{0, 7};
// Iteration counts are held in 24 bits in the pixel planes, and the limit
// plus the largest IterationRange must still fit.
constexpr double kCountCeiling = 0xFFFFFF - 4000;
constexpr UsableRange kIterations{1, kCountCeiling};
// Points of the plane: far beyond the set at the widest view of the largest
// picture; much further out the kernels' squares overflow.
constexpr UsableRange kPlane{-1e6, 1e6};
// The view's height in the plane, as the view keeps it; a stored zoom outside
// it (0, infinity, far past the precision of a double) draws one colour.
constexpr UsableRange kZoom{kMinZoom, kMaxZoom};
// The view's turn in radians: the program's sine and cosine are exact
// within it; far beyond it they leave [-1, 1] and the view draws one colour.
constexpr UsableRange kAngle{-1.6e6, 1.6e6};
constexpr UsableRange kNonNegative{0, 2147483647.0};
// Hue exponents: the program keeps them within 0.05..50 and a new palette
// spreads each by at most a factor of 2 around the common one.
constexpr UsableRange kExponent{0.01, 100};
// Reals that a location file holds in single precision.
constexpr UsableRange kSingle{-FLT_MAX, FLT_MAX};
// A palette channel's amplitude and centre level: a new palette reaches up to
// 368/255 and -0.19..1.25, the level drags stop at 0.05..1 and -0.4..1.4.
constexpr UsableRange kContrast{0, 1.5};
constexpr UsableRange kBrightness{-0.4, 1.4};

// The table keeps one row per setting on as few lines as it can; the
// formatter would put every designated field on a line of its own.
// clang-format off
// A palette parameter: defaults to the palette's own value, saved with N,
// loaded and stored by the palette itself.
#define KIV_PALETTE_REAL(NAME) \
  {.name = u## #NAME, .subkey = kColorKey, .kind = kReal, .from = DefaultRule::Current, \
   .load = LoadRule::ByPalette, .field = Field<&S::palette, &P::NAME>()}
#define KIV_PALETTE_RANGED(NAME, USE) \
  {.name = u## #NAME, .subkey = kColorKey, .kind = kReal, .from = DefaultRule::Current, \
   .load = LoadRule::ByPalette, .use = USE, .field = Field<&S::palette, &P::NAME>()}
#define KIV_TEXTURE_SINGLE(NAME, KEY, DEFAULT) \
  {.name = KEY, .subkey = kTextureKey, .kind = kReal, .single = true, .fallback = DEFAULT, \
   .field = Field<&S::texture, &T::NAME>()}

constexpr CatalogueEntry kCatalogue[] = {
    // The view. Loaded first: the next-location rule runs between Function
    // and Zoom, and the Julia constant defaults to the reference point the
    // run starts at.
    {.name = u"RandomFunction", .subkey = kLocationKey, .kind = kFlag, .fallback = 1, .save = kA,
     .field = Field<&S::app, &A::RandomFunction>()},
    {.name = u"Function", .subkey = kLocationKey, .kind = kDword, .fallback = 0, .save = kA,
     .low = 0, .high = 7, .use = kTableIndex, .field = Field<&S::location, &L::Function>()},
    {.name = u"UserMoved", .subkey = kLocationKey, .kind = kFlag, .fallback = 0, .save = kA,
     .load = LoadRule::HandOver, .field = Field<&S::app, &A::UserMoved>()},
    {.name = u"Zoom", .subkey = kLocationKey, .kind = kReal, .fallback = -1, .save = kA,
     .use = kZoom, .field = Field<&S::location, &L::Zoom>()},
    {.name = u"AValue", .subkey = kLocationKey, .kind = kReal, .fallback = -2.0, .save = kA,
     .use = kPlane, .field = Field<&S::location, &L::AValue>()},
    {.name = u"BValue", .subkey = kLocationKey, .kind = kReal, .fallback = -1.15, .save = kA,
     .use = kPlane, .field = Field<&S::location, &L::BValue>()},
    {.name = u"Julia", .subkey = kLocationKey, .kind = kFlag, .fallback = 0, .save = kA,
     .field = Field<&S::location, &L::Julia>()},
    {.name = u"Rotate", .subkey = kLocationKey, .kind = kReal, .fallback = 0.0, .save = kA,
     .use = kAngle, .field = Field<&S::location, &L::Rotate>()},
    // The next location, read by the next-location rule, written by the hand-over.
    {.name = u"NewZoom", .subkey = kLocationKey, .kind = kReal, .fallback = -1, .save = kQ,
     .load = LoadRule::HandOver, .use = kZoom, .field = Field<&S::location, &L::Zoom>()},
    {.name = u"NewFunction", .subkey = kLocationKey, .kind = kDword, .fallback = 0, .save = kQ,
     .load = LoadRule::HandOver, .low = 0, .high = 7,
     .use = kTableIndex, .field = Field<&S::location, &L::Function>()},
    {.name = u"NewAValue", .subkey = kLocationKey, .kind = kReal,
     .from = DefaultRule::LoadedAValue, .save = kQ, .load = LoadRule::HandOver,
     .use = kPlane, .field = Field<&S::location, &L::AValue>()},
    {.name = u"NewBValue", .subkey = kLocationKey, .kind = kReal,
     .from = DefaultRule::LoadedBValue, .save = kQ, .load = LoadRule::HandOver,
     .use = kPlane, .field = Field<&S::location, &L::BValue>()},
    {.name = u"NewRotate", .subkey = kLocationKey, .kind = kReal,
     .from = DefaultRule::LoadedRotate, .save = kQ, .load = LoadRule::HandOver,
     .use = kAngle, .field = Field<&S::location, &L::Rotate>()},
    // After the next location: a run that starts there takes its point as the
    // default Julia constant, not the point the last run ended at.
    {.name = u"xJulia", .subkey = kLocationKey, .kind = kReal, .from = DefaultRule::LoadedAValue,
     .save = kA, .use = kPlane, .field = Field<&S::location, &L::xJulia>()},
    {.name = u"yJulia", .subkey = kLocationKey, .kind = kReal, .from = DefaultRule::LoadedBValue,
     .save = kA, .use = kPlane, .field = Field<&S::location, &L::yJulia>()},

    // The palette, in the order it loads its parameters.
    KIV_PALETTE_REAL(MainOffset),
    KIV_PALETTE_REAL(OffsetR),
    KIV_PALETTE_REAL(OffsetG),
    KIV_PALETTE_REAL(OffsetB),
    KIV_PALETTE_REAL(ColorR),
    KIV_PALETTE_REAL(ColorG),
    KIV_PALETTE_REAL(ColorB),
    KIV_PALETTE_REAL(ThetaR),
    KIV_PALETTE_REAL(ThetaG),
    KIV_PALETTE_REAL(ThetaB),
    KIV_PALETTE_RANGED(ColorPowR, kExponent),
    KIV_PALETTE_RANGED(ColorPowG, kExponent),
    KIV_PALETTE_RANGED(ColorPowB, kExponent),
    KIV_PALETTE_RANGED(ContrastR, kContrast),
    KIV_PALETTE_RANGED(ContrastG, kContrast),
    KIV_PALETTE_RANGED(ContrastB, kContrast),
    KIV_PALETTE_RANGED(BrightnessR, kBrightness),
    KIV_PALETTE_RANGED(BrightnessG, kBrightness),
    KIV_PALETTE_RANGED(BrightnessB, kBrightness),
    {.name = u"ColorPowAll", .subkey = kColorKey, .kind = kReal, .from = DefaultRule::MeanColorPow,
     .load = LoadRule::ByPalette, .use = kExponent,
     .field = Field<&S::palette, &P::ColorPowAll>()},
    {.name = u"DoHLS", .subkey = kColorKey, .kind = kDword, .from = DefaultRule::Current,
     .load = LoadRule::ByPalette, .field = Field<&S::palette, &P::DoHLS>()},
    // Stored with the palette, never loaded from the store: every run starts
    // unsplit. Location files keep them. SplitAt is a position in the table.
    {.name = u"SplitAt", .subkey = kColorKey, .kind = kDword, .fallback = 0,
     .load = LoadRule::PaletteStoredOnly, .use = {0, 65536},
     .field = Field<&S::palette, &P::SplitAt>()},
    {.name = u"SplitSkip", .subkey = kColorKey, .kind = kReal, .fallback = 0,
     .load = LoadRule::PaletteStoredOnly, .field = Field<&S::palette, &P::SplitSkip>()},

    {.name = u"Limit", .subkey = kLocationKey, .kind = kDword, .fallback = 128,
     .use = kIterations, .field = Field<&S::location, &L::Limit>()},
    {.name = u"DDouble", .subkey = kLocationKey, .kind = kDword, .fallback = 0,
     .load = LoadRule::StartValue, .field = Field<&S::location, &L::DDouble>()},

    {.name = u"AntialiasLevel", .subkey = kOptionsKey, .kind = kDword, .fallback = 16, .low = 2,
     .high = 32, .use = {2, 32}, .field = Field<&S::render, &R::AntialiasLevel>()},
    {.name = u"AntialiasOn", .subkey = kOptionsKey, .kind = kFlag, .fallback = 1,
     .field = Field<&S::render, &R::AntialiasOn>()},
    // An exponent of the coverage: below 0 the weight of no coverage is infinite.
    {.name = u"BlackBlending", .subkey = kOptionsKey, .kind = kReal, .fallback = 0.4,
     .use = {0, DBL_MAX}, .field = Field<&S::colour, &C::BlackBlending>()},
    {.name = u"IterationRange", .subkey = kOptionsKey, .kind = kDword, .fallback = 900,
     .low = 100, .high = 4000, .use = {100, 4000},
     .field = Field<&S::render, &R::IterationRange>()},
    {.name = u"MaxIterations", .subkey = kOptionsKey, .kind = kDword, .fallback = 1000000,
     .use = kIterations, .field = Field<&S::render, &R::MaxIterations>()},
    {.name = u"Resolution", .subkey = kOptionsKey, .kind = kDword, .fallback = 0, .low = 0,
     .high = 7, .use = kTableIndex, .field = Field<&S::app, &A::Resolution>()},
    {.name = u"SlideTime", .subkey = kOptionsKey, .kind = kDword, .fallback = 50000, .save = kC,
     .use = kNonNegative, .field = Field<&S::app, &A::SlideTime>()},
    {.name = u"SlowdownAfter", .subkey = kOptionsKey, .kind = kDword, .fallback = 3600,
     .save = kC, .low = 0, .high = 59940, .use = {0, 59940},
     .field = Field<&S::app, &A::SlowdownAfter>()},
    {.name = u"SlideTimeF", .subkey = kOptionsKey, .kind = kDword, .fallback = 10000, .save = kC,
     .low = 500, .high = 10000, .use = {500, 10000}, .field = Field<&S::app, &A::SlideTimeF>()},
    {.name = u"SlideZooms", .subkey = kOptionsKey, .kind = kDword, .fallback = 4, .save = kC,
     .low = 2, .high = 33, .use = {2, 33}, .field = Field<&S::app, &A::SlideZooms>()},
    {.name = u"LetFinish", .subkey = kOptionsKey, .kind = kFlag, .fallback = 1,
     .field = Field<&S::app, &A::LetFinish>()},
    {.name = u"JuliaZooms", .subkey = kOptionsKey, .kind = kFlag, .fallback = 1,
     .field = Field<&S::app, &A::JuliaZooms>()},
    {.name = u"CPU", .subkey = kOptionsKey, .kind = kDword, .fallback = 97, .low = 5,
     .high = 100, .use = {5, 100}, .field = Field<&S::app, &A::CPU>()},

    // A share of the way from the background to its shade target.
    {.name = u"BackShading", .subkey = kColorKey, .kind = kReal, .single = true,
     .fallback = 0.25, .use = {-1, 1}, .field = Field<&S::colour, &C::BackShading>()},
    // Loaded into the setting and handed to the palette; the palette's own
    // gamma is what is saved.
    {.name = u"Gamma", .subkey = kColorKey, .kind = kReal, .fallback = 1.6,
     .field = Field<&S::colour, &C::Gamma>()},
    {.name = u"AutoStretch", .subkey = kColorKey, .kind = kFlag, .fallback = 0,
     .field = Field<&S::colour, &C::AutoStretch>()},
    {.name = u"Random", .subkey = kColorKey, .kind = kReal, .fallback = 50,
     .from = DefaultRule::Slider, .low = 25, .high = 500, .use = {25, 500},
     .field = Field<&S::colour, &C::Random>()},
    {.name = u"Smoothing", .subkey = kColorKey, .kind = kDword, .fallback = 0,
     .load = LoadRule::StartValue, .field = Field<&S::render, &R::Smoothing>()},
    {.name = u"NewSmoothing", .subkey = kColorKey, .kind = kDword, .fallback = 1,
     .load = LoadRule::StartValue, .field = Field<&S::render, &R::NewSmoothing>()},
    {.name = u"Enhance", .subkey = kColorKey, .kind = kDword, .fallback = 0,
     .field = Field<&S::colour, &C::Enhance>()},

    {.name = u"RotateLight", .subkey = kTextureKey, .kind = kReal, .fallback = 0.0,
     .field = Field<&S::texture, &T::RotateLight>()},
    {.name = u"NumLights", .subkey = kTextureKey, .kind = kDword, .fallback = 2,
     .field = Field<&S::texture, &T::NumLights>()},
    {.name = u"Shape", .subkey = kTextureKey, .kind = kDword, .fallback = 3,
     .field = Field<&S::texture, &T::Shape>()},
    // Added to the fractional count of a pixel: a few thousand at the most
    // (half the IterationRange, when drawn at random).
    {.name = u"StrawLength", .subkey = kTextureKey, .kind = kReal, .single = true,
     .fallback = 7.0, .use = {-1e6, 1e6}, .field = Field<&S::texture, &T::StrawLength>()},
    KIV_TEXTURE_SINGLE(Order, u"Order", 0.5),
    {.name = u"Solids", .subkey = kTextureKey, .kind = kFlag, .fallback = 0,
     .field = Field<&S::texture, &T::Solids>()},
    {.name = u"HalfShift", .subkey = kTextureKey, .kind = kFlag, .fallback = 0,
     .field = Field<&S::texture, &T::HalfShift>()},
    {.name = u"Texture", .subkey = kColorKey, .kind = kFlag, .fallback = 1,
     .field = Field<&S::texture, &T::Texture>()},
    {.name = u"3DLook", .subkey = kTextureKey, .kind = kFlag, .fallback = 1,
     .field = Field<&S::texture, &T::Look3D>()},
    {.name = u"3DLight", .subkey = kTextureKey, .kind = kFlag, .fallback = 1,
     .field = Field<&S::texture, &T::Light3D>()},
    KIV_TEXTURE_SINGLE(SkinnyLo, u"SkinnyLo", -0.8),
    KIV_TEXTURE_SINGLE(SkinnyHi, u"SkinnyHi", 4.5),
    // The share of the light that shadows take away.
    {.name = u"Shadow", .subkey = kTextureKey, .kind = kReal, .single = true, .fallback = 0.5,
     .use = {0, 1}, .field = Field<&S::texture, &T::Shadow>()},
    KIV_TEXTURE_SINGLE(ContrastLo, u"ContrastLo", 1.0),
    KIV_TEXTURE_SINGLE(ContrastHi, u"ContrastHi", 0.85),
    {.name = u"ContrastMax", .subkey = kTextureKey, .kind = kReal, .single = true,
     .fallback = 0.5, .low = 0, .high = 1, .use = {0, 1},
     .field = Field<&S::texture, &T::ContrastMax>()},
    KIV_TEXTURE_SINGLE(ContrastPow, u"ContrastPow", 3.0),
    KIV_TEXTURE_SINGLE(ShapeSize, u"ShapeSize", 1.0),
    KIV_TEXTURE_SINGLE(FlatSize, u"FlatSize", 0.1),
    KIV_TEXTURE_SINGLE(BumpOut, u"BumpOut", 0.85),
    {.name = u"LightX", .subkey = kTextureKey, .kind = kReal, .fallback = -3.0,
     .use = kSingle, .field = Field<&S::texture, &T::LightX>()},
    {.name = u"LightY", .subkey = kTextureKey, .kind = kReal, .fallback = -4.5,
     .use = kSingle, .field = Field<&S::texture, &T::LightY>()},

    {.name = u"Maximize", .subkey = kColorKey, .kind = kFlag, .fallback = 0,
     .field = Field<&S::colour, &C::Maximize>()},
    {.name = u"RotateSpeed", .subkey = kColorKey, .kind = kReal, .fallback = 50,
     .from = DefaultRule::Slider, .low = 0.1, .high = 10,
     .use = {0.1, 10}, .field = Field<&S::colour, &C::RotateSpeed>()},
    {.name = u"Background", .subkey = kColorKey, .kind = kDword, .fallback = 0, .save = kNever,
     .field = Field<&S::colour, &C::Background>()},
    {.name = u"SaveSettings", .subkey = kOptionsKey, .kind = kFlag, .fallback = 1,
     .field = Field<&S::app, &A::SaveSettings>()},
    {.name = u"Custom", .subkey = kColorKey, .kind = ValueKind::Binary,
     .field = Field<&S::app, &A::Custom>()},

    // Image export reads and writes these itself when it needs them.
    {.name = u"AutoSaveDir", .subkey = kOptionsKey, .kind = ValueKind::String, .save = kNever,
     .load = LoadRule::OnDemand, .high = 254, .field = Field<&S::app, &A::AutoSaveDir>()},
    {.name = u"AutoSavePrefix", .subkey = kOptionsKey, .kind = ValueKind::String,
     .save = kNever, .load = LoadRule::OnDemand, .high = 63,
     .field = Field<&S::app, &A::AutoSavePrefix>()},
    // The maker's web site, read when a web page is opened; never written,
    // so only an administrator's value replaces the built-in one.
    {.name = u"WebSite", .subkey = kOptionsKey, .kind = ValueKind::String, .save = kNever,
     .load = LoadRule::OnDemand, .high = 200, .field = Field<&S::app, &A::WebSite>()},
    {.name = u"NextIndex", .subkey = kOptionsKey, .kind = kDword, .fallback = 1, .save = kNever,
     .load = LoadRule::OnDemand, .field = Field<&S::app, &A::NextIndex>()},
};
// clang-format on

#undef KIV_PALETTE_REAL
#undef KIV_PALETTE_RANGED
#undef KIV_TEXTURE_SINGLE

// Gives direct access to the row's field, so assigning to the result changes the settings. V must
// be the field's real type: the cast is not checked, and a wrong V would read or write the memory
// as something else. Callers choose V from entry.field.type, or from the kind for text and blocks.
template <typename V>
V& At(const CatalogueEntry& entry, Settings& settings) {
  return *static_cast<V*>(entry.field.address(settings));
}

// The default of a numeric row, given what has been loaded so far.
double NumericDefault(const CatalogueEntry& entry, Settings& settings) {
  switch (entry.from) {
    case DefaultRule::Fixed:
      return entry.fallback;
    case DefaultRule::Current:
      // The field's present value is its own default, so a load that finds nothing usable leaves
      // it unchanged. This needs the default to be taken before the field is written.
      return CatalogueNumber(entry, settings);
    case DefaultRule::LoadedAValue:
      // Follows the view: with AValue loaded as -0.7 and no xJulia stored, xJulia becomes -0.7
      // too.
      return settings.location.AValue;
    case DefaultRule::LoadedBValue:
      return settings.location.BValue;
    case DefaultRule::LoadedRotate:
      return settings.location.Rotate;
    // Needs the three channel exponents in place already. Exponents of 1, 2 and 3 give 2 as the
    // common one.
    case DefaultRule::MeanColorPow: {
      const Palette& p = settings.palette;
      return (p.ColorPowR + p.ColorPowG + p.ColorPowB) / 3.0;
    }
    case DefaultRule::Slider:
      // Here the fallback is a slider position and not the value itself: RotateSpeed has 50 with
      // bounds 0.1 and 10, and the default is what LogSlider makes of the three numbers.
      return LogSlider(entry.fallback, entry.low, entry.high, false);
  }
  // Reached only when `from` holds none of the rules named above, since each case returns.
  return entry.fallback;
}

}  // namespace

// The caller supplies the number in both forms and useInteger tells which one counts, because a
// location text is converted both ways before its row is consulted. The flag matters for bool,
// double and float fields only; int and unsigned fields take `integer` regardless, so a row of
// kind Real must have a float or double field. The value is not checked against the row's range
// here: test it with UsableValue first.
void SetCatalogueNumber(const CatalogueEntry& entry, Settings& settings, double real,
                        std::int32_t integer, bool useInteger) {
  switch (entry.field.type) {
    case FieldType::Int:
      At<int>(entry, settings) = integer;
      break;
    case FieldType::UInt:
      // Keeps the 32-bit pattern: -1 is stored as 4294967295. LoadCatalogueEntry relies on this to
      // pass large unsigned values through the signed parameter.
      At<std::uint32_t>(entry, settings) = static_cast<std::uint32_t>(integer);
      break;
    case FieldType::Bool:
      // Any number but zero sets the flag. The choice of form matters for fractions: 0.5 as a real
      // gives true, while its integer form 0 gives false.
      At<bool>(entry, settings) = useInteger ? integer != 0 : real != 0;
      break;
    case FieldType::Double:
      At<double>(entry, settings) = useInteger ? integer : real;
      break;
    case FieldType::Float:
      At<float>(entry, settings) = static_cast<float>(useInteger ? integer : real);
      break;
    // Text and blocks have no numeric form, so the call leaves them as they are.
    case FieldType::Text:
    case FieldType::Block:
      break;
  }
}

// Gives a numeric field as a double, whatever its type. A double holds each 32-bit integer and
// each float exactly, so nothing is lost on the way, and an unsigned field keeps its full value
// instead of turning negative.
double CatalogueNumber(const CatalogueEntry& entry, const Settings& constSettings) {
  // The accessors take a mutable object; nothing is written through them here.
  Settings& settings = const_cast<Settings&>(constSettings);
  switch (entry.field.type) {
    case FieldType::Int:
      return At<int>(entry, settings);
    case FieldType::UInt:
      return At<std::uint32_t>(entry, settings);
    case FieldType::Bool:
      return At<bool>(entry, settings) ? 1 : 0;
    case FieldType::Double:
      return At<double>(entry, settings);
    case FieldType::Float:
      return At<float>(entry, settings);
    case FieldType::Text:
    case FieldType::Block:
      break;
  }
  // Text and block fields end here, so 0 can also mean that the row has no number.
  return 0;
}

// The span refers to the constant table, so it and pointers to its rows stay valid for the whole
// run. Walking it from the front gives the order the defaults depend on.
std::span<const CatalogueEntry> SettingsCatalogue() { return kCatalogue; }

// Both names must match exactly, and null means there is no such row. The subkey is the one of the
// stored setting, not of the structure that holds the field: Texture lies in the texture settings
// but is found only under kColorKey.
const CatalogueEntry* FindCatalogueEntry(std::u16string_view subkey, std::u16string_view name) {
  for (const CatalogueEntry& entry : kCatalogue) {
    if (entry.subkey == subkey && entry.name == name) return &entry;
  }
  return nullptr;
}

// Tests a number against the row's range of use and returns it unchanged or nothing; it does not
// move a value to the nearest bound. The bounds themselves are usable: for IterationRange 4000
// passes and 4001 does not. The row's low and high play no part in this test.
std::optional<double> UsableValue(const CatalogueEntry& entry, double value) {
  double low = entry.use.low;
  double high = entry.use.high;
  // A float field cannot hold a double such as 1e39, and converting one that is out of range is
  // undefined. The range is therefore narrowed to what a float can represent, even where the row
  // allows more.
  if (entry.field.type == FieldType::Float) {
    low = std::max(low, -static_cast<double>(FLT_MAX));
    high = std::min(high, static_cast<double>(FLT_MAX));
  }
  // Written as a negated "inside" test because a comparison with NaN is false; asking for value <
  // low or value > high would let NaN through.
  if (!(value >= low && value <= high)) return std::nullopt;  // NaN fails both
  return value;
}

// Fills one field from the store. For numbers a value that is absent or outside the range of use
// gives the row's default, and the default itself is not tested against the range. An
// AntialiasLevel stored as 64 is outside 2..32, so the field gets its default and not 32.
void LoadCatalogueEntry(SettingsStore& store, const CatalogueEntry& entry, Settings& settings) {
  switch (entry.kind) {
    case ValueKind::Dword:
    case ValueKind::Flag: {
      // Taken before anything is written, because the default may be the very field this call
      // replaces.
      const double fallback = NumericDefault(entry, settings);
      // The default goes through a 64-bit integer because converting a negative double straight to
      // an unsigned type is undefined. This way -1 becomes 0xFFFFFFFF, which the signed reading
      // below turns back into -1.
      const std::uint32_t raw =
          ReadRegDword(store, entry.subkey, entry.name,
                       static_cast<std::uint32_t>(static_cast<std::int64_t>(fallback)));
      // The range test must see the number the field will hold. A raw 0xFFFFFFFF counts as
      // 4294967295 for an unsigned field and as -1 for the others.
      const double number = entry.field.type == FieldType::UInt
                                ? static_cast<double>(raw)
                                : static_cast<double>(static_cast<std::int32_t>(raw));
      if (UsableValue(entry, number)) {
        SetCatalogueNumber(entry, settings, 0, static_cast<std::int32_t>(raw), true);
      } else {
        SetCatalogueNumber(entry, settings, 0, static_cast<std::int32_t>(fallback), true);
      }
      break;
    }
    case ValueKind::Real: {
      const double fallback = NumericDefault(entry, settings);
      const double value = ReadRegDouble(store, entry.subkey, entry.name, fallback);
      // The value is tested as a double, before a float field narrows it. A ColorPowR stored as
      // 500 is above 100, so the palette's present exponent stays.
      SetCatalogueNumber(entry, settings, UsableValue(entry, value).value_or(fallback), 0, false);
      break;
    }
    case ValueKind::String: {
      std::u16string& text = At<std::u16string>(entry, settings);
      // The present text is handed over as the default, and the row's high serves as the length
      // limit, 254 for AutoSaveDir. For strings high is therefore not a bound on a number.
      text = ReadRegString(store, entry.subkey, entry.name, static_cast<std::size_t>(entry.high),
                           text);
      break;
    }
    case ValueKind::Binary: {
      CustomBlock& block = At<CustomBlock>(entry, settings);
      // Cleared first because the result of the read is not looked at: whatever the store does not
      // fill must be zero and not left over from an earlier load.
      block.fill(0);
      std::uint32_t size = static_cast<std::uint32_t>(block.size());
      store.ReadRegValue(entry.subkey, entry.name, block.data(), size);
      break;
    }
  }
}

// Sets a number to its default without asking a store. Rows whose default is their current value
// stay as they are, and rows that follow another field take what that field holds now, so AValue
// has to be reset before xJulia. Strings and binary blocks are left alone.
void ResetCatalogueEntry(const CatalogueEntry& entry, Settings& settings) {
  switch (entry.kind) {
    case ValueKind::Dword:
    case ValueKind::Flag:
      SetCatalogueNumber(entry, settings, 0,
                         static_cast<std::int32_t>(NumericDefault(entry, settings)), true);
      break;
    case ValueKind::Real:
      SetCatalogueNumber(entry, settings, NumericDefault(entry, settings), 0, false);
      break;
    case ValueKind::String:
    case ValueKind::Binary:
      break;
  }
}

// Writes one field in the stored form of its kind and returns what the store's write reports. No
// range is tested here; an unusable value is caught when it is loaded again.
bool StoreCatalogueEntry(SettingsStore& store, const CatalogueEntry& entry,
                         const Settings& constSettings) {
  // The accessors take a mutable object; nothing is written through them here.
  Settings& settings = const_cast<Settings&>(constSettings);
  switch (entry.kind) {
    case ValueKind::Dword:
    case ValueKind::Flag: {
      // The kind gives the stored size, but the field may be a bool, an unsigned or an int, so
      // each is read through its own type. A bool is stored as 0 or 1.
      std::uint32_t value = 0;
      if (entry.field.type == FieldType::Bool) {
        value = At<bool>(entry, settings) ? 1 : 0;
      } else if (entry.field.type == FieldType::UInt) {
        value = At<std::uint32_t>(entry, settings);
      } else {
        // A negative int is stored as its bit pattern, -1 as 0xFFFFFFFF, which loading turns back
        // into -1.
        value = static_cast<std::uint32_t>(At<int>(entry, settings));
      }
      return WriteRegDword(store, entry.subkey, entry.name, value);
    }
    case ValueKind::Real: {
      // Each type needs its own access, since reading a float through a double would take in the
      // bytes next to it. Widening to double is exact, so narrowing the same number at load gives
      // the same float.
      const double value = entry.field.type == FieldType::Float
                               ? static_cast<double>(At<float>(entry, settings))
                               : At<double>(entry, settings);
      return WriteRegDouble(store, entry.subkey, entry.name, value);
    }
    case ValueKind::String:
      return WriteRegString(store, entry.subkey, entry.name, At<std::u16string>(entry, settings));
    case ValueKind::Binary: {
      const CustomBlock& block = At<CustomBlock>(entry, settings);
      // The block is written at its full length, trailing zeros included, so a later load can fill
      // it completely.
      return store.WriteRegValue(entry.subkey, entry.name, block.data(), kKindBinary,
                                 static_cast<std::uint32_t>(block.size()));
    }
  }
  // Only a kind outside the five handled above gets here, and it counts as not stored.
  return false;
}
