/*
 * Checks a SettingsStore and the catalogue-driven load and save built on it, once per backend,
 * through the parameterised fixtures of the header. The StoreCases half writes single values and
 * reads them back, pinning down kinds, byte counts and when a default is returned. The
 * CatalogueCases half builds on those rules: it loads Settings, changes them, saves them with
 * StoreAllSettings, then looks at the raw store or loads again as the next run would. SetUp gives
 * each test an empty store, so state passes only between the steps of one test, and there the
 * order of saves and loads matters.
 */
#include "support/settings_store_cases.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "base/shared_random.h"
#include "persist/all_settings.h"
#include "persist/settings_catalogue.h"

std::u16string StoredString(SettingsStore& store, std::u16string_view subkey,
                            std::u16string_view name) {
  std::vector<unsigned char> buffer(4096);
  std::uint32_t size = static_cast<std::uint32_t>(buffer.size());
  if (store.ReadRegValue(subkey, name, buffer.data(), size) != kReadString) return u"<none>";
  std::u16string text;
  // Bytes are joined low byte first, so 0x35 0x00 gives u'5'. The i + 1 bound drops an odd last
  // byte instead of reading past the count.
  for (std::uint32_t i = 0; i + 1 < size; i += 2) {
    const char16_t c = static_cast<char16_t>(buffer[i] | (buffer[i + 1] << 8));
    // The stored terminator is part of size, so it has to be cut off here for the result to
    // compare equal to a plain literal.
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

// For failure messages and comparisons with ASCII literals. Each UTF-16 unit of 0x80 or more
// becomes one '?', so a surrogate pair yields two and different texts can narrow to the same
// string.
std::string Narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// Stops at the first difference and names it. The comparison is exact, with no tolerance: a NaN on
// either side counts as a difference, while 0.0 and -0.0 count as equal.
testing::AssertionResult SamePaletteParameters(const Palette& a, const Palette& b) {
  struct Field {
    const char* name;
    double Palette::*field;
  };
  // Pointers to members let one loop compare the fields and print their names. The table takes
  // only double members, and a double added to Palette stays uncompared until it gets a row here.
  static constexpr Field kFields[] = {
      {"MainOffset", &Palette::MainOffset},   {"OffsetR", &Palette::OffsetR},
      {"OffsetG", &Palette::OffsetG},         {"OffsetB", &Palette::OffsetB},
      {"ColorR", &Palette::ColorR},           {"ColorG", &Palette::ColorG},
      {"ColorB", &Palette::ColorB},           {"ThetaR", &Palette::ThetaR},
      {"ThetaG", &Palette::ThetaG},           {"ThetaB", &Palette::ThetaB},
      {"ContrastR", &Palette::ContrastR},     {"ContrastG", &Palette::ContrastG},
      {"ContrastB", &Palette::ContrastB},     {"BrightnessR", &Palette::BrightnessR},
      {"BrightnessG", &Palette::BrightnessG}, {"BrightnessB", &Palette::BrightnessB},
      {"ColorPowR", &Palette::ColorPowR},     {"ColorPowG", &Palette::ColorPowG},
      {"ColorPowB", &Palette::ColorPowB},     {"ColorPowAll", &Palette::ColorPowAll},
      {"SplitSkip", &Palette::SplitSkip},     {"Gamma", &Palette::Gamma}};
  for (const Field& f : kFields) {
    if (a.*f.field != b.*f.field) {
      return testing::AssertionFailure() << f.name << ": " << a.*f.field << " vs " << b.*f.field;
    }
  }
  // These three stand outside the table and are reported by name alone, without their values.
  if (a.DoHLS != b.DoHLS) return testing::AssertionFailure() << "DoHLS";
  if (a.SplitAt != b.SplitAt) return testing::AssertionFailure() << "SplitAt";
  if (a.Background != b.Background) return testing::AssertionFailure() << "Background";
  return testing::AssertionSuccess();
}

namespace {

constexpr std::u16string_view kKey = u"SS\\Options";

// Puts raw bytes under kKey as kKindBinary, the kind whose length argument is honoured, so tests
// can store lengths that the typed writers never produce.
bool WriteBytes(SettingsStore& store, std::u16string_view name, std::vector<unsigned char> bytes) {
  return store.WriteRegValue(kKey, name, bytes.data(), kKindBinary,
                             static_cast<std::uint32_t>(bytes.size()));
}

// A value larger than the 256 bytes here would read as kReadNone and look absent. The largest
// block the catalogue tests expect to find is Custom with 64 bytes.
bool Has(SettingsStore& store, std::u16string_view subkey, std::u16string_view name) {
  unsigned char buffer[256];
  std::uint32_t size = sizeof buffer;
  return store.ReadRegValue(subkey, name, buffer, size) != kReadNone;
}

}  // namespace

// --- Store operations ---------------------------------------------------------

TEST_P(StoreCases, EachKindReadsBackWithItsCodeAndLength) {
  const std::uint32_t dword = 0x12345678;
  const unsigned char bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // The length argument counts only for kKindBinary. The string takes its size from its terminator
  // and the dword is 4 bytes, so 999 is ignored; B16 is stored as 16 bytes although 3 is passed.
  ASSERT_TRUE(store->WriteRegValue(kKey, u"S", u"abc", kKindString, 999));
  ASSERT_TRUE(store->WriteRegValue(kKey, u"D", &dword, kKindDword, 999));
  ASSERT_TRUE(store->WriteRegValue(kKey, u"B", bytes, kKindBinary, 5));
  ASSERT_TRUE(store->WriteRegValue(kKey, u"B16", bytes, kKindBinary16, 3));

  struct Case {
    std::u16string_view name;
    int kind;
    std::uint32_t size;
  };
  // "abc" is three units plus the terminator, 4 * 2 = 8 bytes. B and B16 differ only when written:
  // both read back as kReadBinary.
  for (const Case& c : {Case{u"S", kReadString, 8}, Case{u"D", kReadDword, 4},
                        Case{u"B", kReadBinary, 5}, Case{u"B16", kReadBinary, 16}}) {
    unsigned char buffer[64] = {};
    std::uint32_t size = sizeof buffer;
    EXPECT_EQ(store->ReadRegValue(kKey, c.name, buffer, size), c.kind) << Narrow(c.name);
    EXPECT_EQ(size, c.size) << Narrow(c.name);
  }
  // A fresh buffer, since the loop above looked only at kinds and lengths; this read checks the
  // dword's actual bytes.
  unsigned char buffer[64] = {};
  std::uint32_t size = sizeof buffer;
  store->ReadRegValue(kKey, u"D", buffer, size);
  std::uint32_t back;
  std::memcpy(&back, buffer, 4);
  EXPECT_EQ(back, dword);
}

TEST_P(StoreCases, UnknownKindsWriteNothing) {
  const std::uint32_t value = 1;
  for (int kind : {0, 5, 7, -1}) {
    EXPECT_FALSE(store->WriteRegValue(kKey, u"X", &value, kind, 4));
  }
  // The default 77 differs from the 1 that was offered, so getting it back shows that none of the
  // four writes left a value.
  EXPECT_EQ(ReadRegDword(*store, kKey, u"X", 77), 77u);
}

TEST_P(StoreCases, FailedReadsFollowTheByteCountRules) {
  unsigned char buffer[8];
  // A pattern that the read would not leave by chance, so the loop at the end can tell whether a
  // failed read wrote to the buffer.
  std::memset(buffer, 0xEE, sizeof buffer);
  std::uint32_t size = sizeof buffer;
  // The key does not exist: the count is left as it was.
  EXPECT_EQ(store->ReadRegValue(u"SS\\Nowhere", u"X", buffer, size), kReadNone);
  EXPECT_EQ(size, 8u);

  // Serves both cases that follow. It creates the key, so the next read fails on the value alone,
  // and its 21 characters plus terminator take 44 bytes, too many for the 8-byte buffer.
  ASSERT_TRUE(WriteRegString(*store, kKey, u"Long", u"more than eight bytes"));
  // The key exists, the value does not: the count becomes 0.
  size = sizeof buffer;
  EXPECT_EQ(store->ReadRegValue(kKey, u"Missing", buffer, size), kReadNone);
  EXPECT_EQ(size, 0u);
  // The value is larger than the buffer: count 0 and the buffer untouched.
  size = sizeof buffer;
  EXPECT_EQ(store->ReadRegValue(kKey, u"Long", buffer, size), kReadNone);
  EXPECT_EQ(size, 0u);
  for (unsigned char b : buffer) EXPECT_EQ(b, 0xEE);
}

// The stored bytes are laid over the default, whatever their kind. Values of up to six bytes
// replace its low bytes first; longer ones do not fit and leave the default whole.
TEST_P(StoreCases, ReadRegDwordUsesASixByteBuffer) {
  ASSERT_TRUE(WriteRegDword(*store, kKey, u"Dword", 42));
  ASSERT_TRUE(WriteRegString(*store, kKey, u"One", u"5"));      // 4 bytes
  ASSERT_TRUE(WriteRegString(*store, kKey, u"Two", u"12"));     // 6 bytes
  ASSERT_TRUE(WriteRegString(*store, kKey, u"Three", u"123"));  // 8 bytes
  ASSERT_TRUE(WriteBytes(*store, u"Short", {0xAA, 0xBB}));
  ASSERT_TRUE(WriteBytes(*store, u"Seven", {1, 2, 3, 4, 5, 6, 7}));
  struct Case {
    std::u16string_view name;
    std::uint32_t expected;
  };
  // Short puts AA BB over the default's bytes 44 33 22 11, giving AA BB 22 11, which is
  // 0x1122BBAA. Two is 31 00 32 00 00 00, whose first four bytes are 0x00320031. Three and Seven
  // exceed six bytes, so the default stays.
  for (const Case& c : {Case{u"Dword", 42}, Case{u"One", 0x00000035}, Case{u"Two", 0x00320031},
                        Case{u"Three", 0x11223344}, Case{u"Short", 0x1122BBAA},
                        Case{u"Seven", 0x11223344}, Case{u"Missing", 0x11223344}}) {
    EXPECT_EQ(ReadRegDword(*store, kKey, c.name, 0x11223344), c.expected) << Narrow(c.name);
  }
  EXPECT_EQ(ReadRegDword(*store, u"SS\\Nowhere", u"Dword", 9), 9u);
}

TEST_P(StoreCases, ReadRegDoubleRules) {
  ASSERT_TRUE(WriteRegDouble(*store, kKey, u"Exact", 0.4));
  ASSERT_TRUE(WriteRegString(*store, kKey, u"Abc", u"abc"));
  ASSERT_TRUE(WriteRegString(*store, kKey, u"Prefix", u"  \t12.5xyz"));
  ASSERT_TRUE(WriteRegString(*store, kKey, u"Nan", u"nan"));
  ASSERT_TRUE(WriteRegString(*store, kKey, u"Huge", u"1e999"));
  // Sixty-two zeros and a 7 make 63 characters, 64 units with the terminator, and still read as 7.
  // One more zero goes over the limit and gives the default 9.
  ASSERT_TRUE(WriteRegString(*store, kKey, u"Len63", std::u16string(62, u'0') + u"7"));
  ASSERT_TRUE(WriteRegString(*store, kKey, u"Len64", std::u16string(63, u'0') + u"7"));
  ASSERT_TRUE(WriteRegDword(*store, kKey, u"Dword", 3));
  // Reals are written with 18 significant digits, trailing zeros dropped. Seventeen are enough to
  // identify a double, so reading the text returns exactly 0.4.
  EXPECT_EQ(Narrow(StoredString(*store, kKey, u"Exact")), "0.400000000000000022");
  EXPECT_EQ(ReadRegDouble(*store, kKey, u"Exact", 9), 0.4);
  // Text that is present but holds no number reads as 0, not as the default. The default 9 used
  // throughout keeps the two outcomes apart.
  EXPECT_EQ(ReadRegDouble(*store, kKey, u"Abc", 9), 0.0);
  // Leading blanks are skipped and parsing stops at the first character that does not belong to
  // the number.
  EXPECT_EQ(ReadRegDouble(*store, kKey, u"Prefix", 9), 12.5);
  EXPECT_TRUE(std::isnan(ReadRegDouble(*store, kKey, u"Nan", 9)));
  // A number too large for a double becomes infinity here and is not refused; limits on particular
  // settings are applied later, by the catalogue's load.
  EXPECT_EQ(ReadRegDouble(*store, kKey, u"Huge", 9), HUGE_VAL);
  EXPECT_EQ(ReadRegDouble(*store, kKey, u"Len63", 9), 7.0);
  EXPECT_EQ(ReadRegDouble(*store, kKey, u"Len64", 9), 9.0);
  // A value of dword kind is not converted: the reader accepts text only, so 3 is not returned.
  EXPECT_EQ(ReadRegDouble(*store, kKey, u"Dword", 9), 9.0);
  EXPECT_EQ(ReadRegDouble(*store, kKey, u"Missing", 9), 9.0);
}

TEST_P(StoreCases, RealsSurviveAWriteAndARead) {
  // Includes the ends of the format: 5e-324 is the smallest positive double,
  // 1.7976931348623157e308 the largest finite one, and -0.0 has a sign that must survive as text.
  const double values[] = {-2.0,
                           -1.15,
                           0.1,
                           1e-300,
                           5e-324,
                           1.7976931348623157e308,
                           -0.0,
                           2.2525219326238815,
                           111.80339887498948};
  for (double v : values) {
    ASSERT_TRUE(WriteRegDouble(*store, kKey, u"V", v));
    const double back = ReadRegDouble(*store, kKey, u"V", 9);
    EXPECT_EQ(back, v);
    // Needed beside the equality check, because -0.0 == 0.0 holds and a lost sign would pass
    // unnoticed.
    EXPECT_EQ(std::signbit(back), std::signbit(v));
  }
  ASSERT_TRUE(WriteRegDouble(*store, kKey, u"V", -2.0));
  EXPECT_EQ(Narrow(StoredString(*store, kKey, u"V")), "-2");
  // Single-precision values are stored as their widened text.
  struct Case {
    float value;
    const char* text;
  };
  for (const Case& c : {Case{-0.8f, "-0.800000011920928955"}, Case{0.85f, "0.85000002384185791"},
                        Case{0.1f, "0.100000001490116119"}}) {
    ASSERT_TRUE(WriteRegDouble(*store, kKey, u"F", c.value));
    EXPECT_EQ(Narrow(StoredString(*store, kKey, u"F")), c.text);
    // Widening a float to double is exact, so narrowing the value read back gives the same float
    // although the stored text looks like noise.
    EXPECT_EQ(static_cast<float>(ReadRegDouble(*store, kKey, u"F", 9)), c.value);
  }
}

TEST_P(StoreCases, PathsAndNames) {
  ASSERT_TRUE(WriteRegDword(*store, u"", u"Top", 5));
  // A one-character subkey path reads the product key itself.
  EXPECT_EQ(ReadRegDword(*store, u"X", u"Top", 0), 5u);
  EXPECT_EQ(ReadRegDword(*store, u"", u"Top", 0), 5u);
  // Names and key paths ignore case, as in the registry.
  ASSERT_TRUE(WriteRegDword(*store, u"SS\\Texture", u"Shape", 2));
  EXPECT_EQ(ReadRegDword(*store, u"ss\\TEXTURE", u"shape", 0), 2u);
  // Writing under another spelling replaces the existing value instead of adding a second one, so
  // the read under the first spelling finds 4, no longer 2.
  ASSERT_TRUE(WriteRegDword(*store, u"SS\\Texture", u"SHAPE", 4));
  EXPECT_EQ(ReadRegDword(*store, u"SS\\Texture", u"Shape", 0), 4u);
  // A parent key exists as soon as a key below it does.
  unsigned char buffer[4];
  std::uint32_t size = sizeof buffer;
  EXPECT_EQ(store->ReadRegValue(u"SS", u"Nothing", buffer, size), kReadNone);
  // Nothing was written to SS itself. The count of 0, where a missing key would leave 4, is what
  // proves that the key exists.
  EXPECT_EQ(size, 0u);
}

TEST_P(StoreCases, StringsKeepTheirTerminatorAndLimit) {
  ASSERT_TRUE(WriteRegString(*store, kKey, u"Prefix", u"KM-"));
  unsigned char buffer[16] = {};
  std::uint32_t size = sizeof buffer;
  EXPECT_EQ(store->ReadRegValue(kKey, u"Prefix", buffer, size), kReadString);
  EXPECT_EQ(size, 8u);
  // The limit counts characters without the terminator. KM- has three, so 63 admits it, while a
  // limit of 2 gives the default instead of a shortened text.
  EXPECT_EQ(ReadRegString(*store, kKey, u"Prefix", 63, u"x"), u"KM-");
  EXPECT_EQ(ReadRegString(*store, kKey, u"Prefix", 2, u"x"), u"x");  // too long
  EXPECT_EQ(ReadRegString(*store, kKey, u"Missing", 63, u"x"), u"x");
  // A stored text without a terminator ends at its stored length.
  ASSERT_TRUE(WriteBytes(*store, u"Raw", {'a', 0, 'b', 0}));
  size = sizeof buffer;
  EXPECT_EQ(store->ReadRegValue(kKey, u"Raw", buffer, size), kReadBinary);
  // A non-ASCII letter, a surrogate pair, a backslash, a quote, an equals sign and a control
  // character must come back unit for unit. The last 0 only terminates the array, so seven units
  // are compared.
  const char16_t unicode[] = {u'\u00e9', 0xD83D, 0xDE00, u'\\', u'"', u'=', 0x01, 0};
  ASSERT_TRUE(WriteRegString(*store, kKey, u"Unicode", unicode));
  EXPECT_EQ(StoredString(*store, kKey, u"Unicode"), std::u16string(unicode));
}

// --- The catalogue ---------------------------------------------------------------

namespace {

// Stands in for the location queue. It hands out next once, then reports that it has nothing, and
// records which function it was asked for.
struct HandOver : NextLocationSource {
  bool has = true;
  NextLocation next{0.25, -0.5, 0.001, 3};
  // -2 means never asked. It has to differ from -1, which is the request for any function.
  int asked = -2;
  bool TakeNextLocation(int function, NextLocation& location) override {
    // Recorded before the check on has, so a test can see the request even when there is nothing
    // to give.
    asked = function;
    if (!has) return false;
    location = next;
    has = false;
    return true;
  }
};

// Plays the start of a run on the given store. The load can also write:
// ANextLocationOfAnotherFunctionIsNotUsed finds UserMoved stored after a load with no save before
// it. The random source and the steps live only for this call.
Settings Loaded(SettingsStore& store, RunKind kind, SettingsLoadResult* result = nullptr) {
  Settings settings;
  SharedRandom random;
  SettingsLoadSteps steps;
  steps.random = &random;
  const SettingsLoadResult r = LoadAllSettings(store, settings, kind, &steps);
  if (result != nullptr) *result = r;
  return settings;
}

// The result points at the catalogue's own entries, so SettingsCatalogue() must refer to storage
// that outlives this function.
std::vector<const CatalogueEntry*> Rows(SaveRule rule) {
  std::vector<const CatalogueEntry*> rows;
  for (const CatalogueEntry& e : SettingsCatalogue()) {
    if (e.save == rule) rows.push_back(&e);
  }
  return rows;
}

}  // namespace

TEST_P(CatalogueCases, AnEmptyStoreGivesEveryDefault) {
  SettingsLoadResult result;
  const Settings s = Loaded(*store, RunKind::Other, &result);
  // Default-constructed and never loaded, it supplies the expected values for fields whose
  // defaults are not spelled out here.
  const Settings fresh;
  EXPECT_FALSE(result.startedAtNextLocation);
  EXPECT_EQ(s.location.Zoom, -1.0);  // selects the default view
  EXPECT_EQ(s.location.AValue, -2.0);
  EXPECT_EQ(s.location.BValue, -1.15);
  EXPECT_EQ(s.location.xJulia, -2.0);
  EXPECT_EQ(s.location.yJulia, -1.15);
  EXPECT_EQ(s.location.Limit, 128);
  EXPECT_EQ(s.location.Function, 0);
  EXPECT_FALSE(s.location.Julia);
  EXPECT_EQ(s.app, fresh.app);
  EXPECT_EQ(s.colour.BlackBlending, 0.4);
  EXPECT_EQ(s.colour.BackShading, 0.25f);
  EXPECT_EQ(s.colour.Gamma, 1.6);
  EXPECT_EQ(s.colour.Background, 0u);
  EXPECT_FALSE(s.colour.Maximize);
  EXPECT_NEAR(s.colour.Random, 111.8034, 1e-4);
  EXPECT_EQ(s.colour.Random, fresh.colour.Random);
  EXPECT_NEAR(s.colour.RotateSpeed, 1.0, 1e-12);
  // No palette was ever stored: a new one is drawn, with full-range channels.
  EXPECT_NE(s.palette.MainOffset, 1967.0);
  EXPECT_EQ(s.palette.ContrastG, 1.0);
  EXPECT_EQ(s.palette.BrightnessB, 0.5);
  EXPECT_EQ(s.palette.DoHLS, 0);
  EXPECT_EQ(s.palette.Gamma, 1.6);
  EXPECT_TRUE(s.palette.dirty);
  EXPECT_EQ(s.render.AntialiasLevel, 16);
  EXPECT_EQ(s.render.MaxIterations, 1000000);
  EXPECT_EQ(s.render.NewSmoothing, 1);
  EXPECT_EQ(s.render.Smoothing, 0);
  EXPECT_EQ(s.texture.Shape, 3);
  EXPECT_EQ(s.texture.SkinnyLo, -0.8f);
  EXPECT_EQ(s.texture.LightY, -4.5);
  EXPECT_TRUE(s.texture.Texture);
  EXPECT_TRUE(s.texture.Light3D);
}

TEST_P(CatalogueCases, AFullScreenRunWritesAllButTheDialogValues) {
  Settings s = Loaded(*store, RunKind::Other);
  s.location.Zoom = 2.3;
  // With no queue passed there is no next location to store, so the HandOver rows have to stay
  // absent even though this is a full-screen run.
  StoreAllSettings(*store, s, RunKind::Other, false, 1.0, nullptr);
  for (const CatalogueEntry& e : SettingsCatalogue()) {
    // UserMoved is named on its own because its row has a save rule other than these two, yet a
    // full-screen run writes it.
    const bool expected = e.save == SaveRule::EveryExit || e.save == SaveRule::NotAfterPreview ||
                          e.name == u"UserMoved";
    EXPECT_EQ(Has(*store, e.subkey, e.name), expected) << Narrow(e.name);
  }
  struct Case {
    std::u16string_view subkey, name;
    const char* text;
  };
  // The texts show each field's precision: Gamma, a double, gives 1.6 to 18 digits, while BumpOut,
  // a float, gives the widened 0.85f. BackShading is a float too, but 0.25 is exact in binary and
  // stays short.
  for (const Case& c : {Case{u"SS\\Location", u"AValue", "-2"},
                        Case{u"SS\\Location", u"Zoom", "2.29999999999999982"},
                        Case{u"SS\\Options", u"BlackBlending", "0.400000000000000022"},
                        Case{u"SS\\Texture", u"SkinnyLo", "-0.800000011920928955"},
                        Case{u"SS\\Texture", u"BumpOut", "0.85000002384185791"},
                        Case{u"SS\\Texture", u"FlatSize", "0.100000001490116119"},
                        Case{u"SS\\Color", u"Gamma", "1.60000000000000009"},
                        Case{u"SS\\Color", u"BackShading", "0.25"}}) {
    EXPECT_EQ(Narrow(StoredString(*store, c.subkey, c.name)), c.text) << Narrow(c.name);
  }
  EXPECT_EQ(ReadRegDword(*store, u"SS\\Options", u"AntialiasLevel", 0), 16u);
  EXPECT_EQ(ReadRegDword(*store, u"SS\\Color", u"NewSmoothing", 0), 1u);
  // Larger than the block on purpose, so the 64 checked below is the stored length and not the
  // size of the buffer.
  unsigned char custom[100];
  std::uint32_t size = sizeof custom;
  EXPECT_EQ(store->ReadRegValue(u"SS\\Color", u"Custom", custom, size), kReadBinary);
  EXPECT_EQ(size, 64u);
}

TEST_P(CatalogueCases, APreviewRunWritesOnlyTheViewAndTheHandOver) {
  Settings s = Loaded(*store, RunKind::Preview);
  s.location.Zoom = 0.5;
  HandOver queue;
  StoreAllSettings(*store, s, RunKind::Preview, false, 1.0, &queue);
  EXPECT_EQ(queue.asked, -1);  // RandomFunction is on: any function
  for (const CatalogueEntry& e : SettingsCatalogue()) {
    // EveryExit rows carry the view. HandOver rows appear because the queue had a location to
    // give; NotAfterPreview rows must be missing.
    const bool expected = e.save == SaveRule::EveryExit || e.save == SaveRule::HandOver;
    EXPECT_EQ(Has(*store, e.subkey, e.name), expected) << Narrow(e.name);
  }
  // NextLocation is filled with a centre, a zoom and a function but no turn, so a 0 is stored for
  // the turn.
  EXPECT_EQ(Narrow(StoredString(*store, u"SS\\Location", u"NewRotate")), "0");
  EXPECT_EQ(ReadRegDword(*store, u"SS\\Location", u"NewFunction", 9), 3u);
  EXPECT_EQ(ReadRegDouble(*store, u"SS\\Location", u"NewZoom", 9), 0.001);
}

TEST_P(CatalogueCases, UserMovedLinksTwoRuns) {
  // Run 1 ends with the user having explored; the queue hands over a location.
  Settings first = Loaded(*store, RunKind::Other);
  first.location.Zoom = 0.75;
  first.location.AValue = 1.5;
  // This flag is what the save turns into the stored UserMoved, which the next load consults
  // before it considers the next location.
  first.app.UserMoved = true;
  HandOver queue;
  StoreAllSettings(*store, first, RunKind::Other, false, 1.0, &queue);

  // Run 2 ignores the next location, starts where run 1 ended and leaves
  // UserMoved as stored.
  SettingsLoadResult result;
  Settings second = Loaded(*store, RunKind::Other, &result);
  EXPECT_FALSE(result.startedAtNextLocation);
  EXPECT_EQ(second.location.Zoom, 0.75);
  EXPECT_EQ(second.location.AValue, 1.5);
  // The flag in memory describes the current run and starts as false, while the stored 1 still
  // describes run 1. Mixing the two up would make run 2 look as if it had explored.
  EXPECT_FALSE(second.app.UserMoved);
  EXPECT_EQ(ReadRegDword(*store, u"SS\\Location", u"UserMoved", 9), 1u);
  // Run 2 does not explore; its exit stores 0 (its queue has nothing).
  queue.has = false;
  // With nothing to take, the save leaves the New values from run 1 in place. Only UserMoved
  // changes, from 1 to 0, and that is enough for run 3 to use them.
  StoreAllSettings(*store, second, RunKind::Other, false, 1.0, &queue);
  EXPECT_EQ(ReadRegDword(*store, u"SS\\Location", u"UserMoved", 9), 0u);

  // Run 3 starts at the location run 1 handed over.
  Settings third = Loaded(*store, RunKind::Other, &result);
  EXPECT_TRUE(result.startedAtNextLocation);
  EXPECT_EQ(third.location.Zoom, 0.001);
  EXPECT_EQ(third.location.AValue, 0.25);
  EXPECT_EQ(third.location.BValue, -0.5);
  EXPECT_EQ(third.location.Rotate, 0.0);
  EXPECT_EQ(third.location.Function, 3);
  // A configuration run never applies the rule.
  Settings configure = Loaded(*store, RunKind::Configuration, &result);
  // Run 3 changed only its own Settings and was never saved, so the stored zoom is still the 0.75
  // of the earlier runs.
  EXPECT_FALSE(result.startedAtNextLocation);
  EXPECT_EQ(configure.location.Zoom, 0.75);
}

TEST_P(CatalogueCases, ANextLocationOfAnotherFunctionIsNotUsed) {
  // With RandomFunction off the next location has to be for the chosen function. Here Function is
  // 2 and NewFunction is 5, so the stored view is used.
  WriteRegDword(*store, u"SS\\Location", u"RandomFunction", 0);
  WriteRegDword(*store, u"SS\\Location", u"Function", 2);
  WriteRegDouble(*store, u"SS\\Location", u"Zoom", 0.5);
  WriteRegDouble(*store, u"SS\\Location", u"NewZoom", 0.001);
  WriteRegDword(*store, u"SS\\Location", u"NewFunction", 5);
  SettingsLoadResult result;
  Settings s = Loaded(*store, RunKind::Other, &result);
  EXPECT_FALSE(result.startedAtNextLocation);
  EXPECT_EQ(s.location.Zoom, 0.5);
  EXPECT_EQ(s.location.Function, 2);
  EXPECT_EQ(ReadRegDword(*store, u"SS\\Location", u"UserMoved", 9), 0u);  // rewritten
  // With RandomFunction on the same location is used, function and all.
  WriteRegDword(*store, u"SS\\Location", u"RandomFunction", 1);
  // UserMoved is 0 in the store by now, so RandomFunction is the only thing that changed the
  // outcome.
  s = Loaded(*store, RunKind::Other, &result);
  EXPECT_TRUE(result.startedAtNextLocation);
  EXPECT_EQ(s.location.Function, 5);
  EXPECT_EQ(s.location.Zoom, 0.001);
}

TEST_P(CatalogueCases, DamagedValuesLoadAsDocumented) {
  WriteRegString(*store, u"SS\\Options", u"BlackBlending", u"abc");
  WriteRegString(*store, u"SS\\Location", u"Zoom", u"nan");
  WriteRegDword(*store, u"SS\\Location", u"Function", 9);
  // Read as a signed 32-bit number this is -1, below the range of both settings. Resolution then
  // ends at 0 and CPU at its default of 97.
  WriteRegDword(*store, u"SS\\Options", u"Resolution", 0xFFFFFFFF);
  WriteRegDword(*store, u"SS\\Options", u"CPU", 0xFFFFFFFF);
  WriteRegDword(*store, u"SS\\Location", u"Julia", 1);
  WriteRegString(*store, u"SS\\Texture", u"LightX", std::u16string(100, u'1'));
  // Shorter than the 64-byte block: the ten bytes fill the front and the rest must read as 0.
  const std::vector<unsigned char> ten(10, 0xAB);
  store->WriteRegValue(u"SS\\Color", u"Custom", ten.data(), kKindBinary, 10);
  Settings s = Loaded(*store, RunKind::Other);
  EXPECT_EQ(s.colour.BlackBlending, 0.0);  // text that is not a number
  EXPECT_EQ(s.location.Zoom, -1.0);        // NaN counts as missing
  EXPECT_EQ(s.location.Function, 0);       // outside the 8-entry table
  EXPECT_EQ(s.app.Resolution, 0);
  EXPECT_EQ(s.app.CPU, 97);           // outside its usable range: the default
  EXPECT_FALSE(s.location.Julia);     // the view always starts without Julia mode
  EXPECT_EQ(s.texture.LightX, -3.0);  // 100 characters: the default
  for (int i = 0; i < 64; ++i) EXPECT_EQ(s.app.Custom[i], i < 10 ? 0xAB : 0) << i;
  // A block longer than 64 bytes is not read at all.
  const std::vector<unsigned char> big(65, 0xCD);
  store->WriteRegValue(u"SS\\Color", u"Custom", big.data(), kKindBinary, 65);
  s = Loaded(*store, RunKind::Other);
  // The oversized value replaced the ten bytes in the store and Loaded builds new Settings, so no
  // 0xAB can remain from the first load.
  for (int i = 0; i < 64; ++i) EXPECT_EQ(s.app.Custom[i], 0) << i;
}

// A stored zoom outside the view's range draws one colour for a whole run:
// it counts as missing, in the view and in the hand-over alike.
TEST_P(CatalogueCases, AStoredZoomOutsideTheViewCountsAsMissing) {
  struct Case {
    std::u16string_view text;
    double zoom;  // as loaded
  };
  // The last three rows are accepted and mark the edges: 1e-13 and 10 still count as inside, while
  // 5e-14 is already too small. The rejected texts load as -1, the marker for the default view.
  const Case cases[] = {
      {u"inf", -1.0},    {u"0", -1.0},   {u"1e-300", -1.0}, {u"5e-14", -1.0},
      {u"1e308", -1.0},  {u"nan", -1.0}, {u"-1e308", -1.0}, {u"-inf", -1.0},
      {u"1e-13", 1e-13}, {u"10", 10.0},  {u"0.5", 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    // Set again in each round, because a stored 1 would make the load pass over the next location
    // and the last check would then fail for valid zooms.
    WriteRegDword(*store, u"SS\\Location", u"UserMoved", 0);
    WriteRegString(*store, u"SS\\Location", u"Zoom", c.text);
    WriteRegString(*store, u"SS\\Location", u"NewZoom", c.text);
    WriteRegDouble(*store, u"SS\\Location", u"NewAValue", 0.25);
    SettingsLoadResult result;
    const Settings s = Loaded(*store, RunKind::Other, &result);
    EXPECT_EQ(s.location.Zoom, c.zoom);
    // Zoom and NewZoom hold the same text, so the loaded zoom is the same whichever one was used.
    // Only this flag shows that the next location was accepted or refused.
    EXPECT_EQ(result.startedAtNextLocation, c.zoom != -1.0);
  }
}

// A turn far beyond the sine's exact range gave one colour (all reals at
// -1e308): it counts as missing, and the view starts unturned.
TEST_P(CatalogueCases, AStoredTurnOutsideItsRangeCountsAsMissing) {
  struct Case {
    std::u16string_view text;
    double rotate;
  };
  // The limit lies between the magnitudes 1.5e6, which is kept, and 2e6, which is not. The cases
  // do not fix it more closely.
  const Case cases[] = {{u"-1e308", 0.0}, {u"1e18", 0.0},      {u"inf", 0.0},
                        {u"2e6", 0.0},    {u"-1.5e6", -1.5e6}, {u"3.5", 3.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    WriteRegString(*store, u"SS\\Location", u"Rotate", c.text);
    EXPECT_EQ(Loaded(*store, RunKind::Other).location.Rotate, c.rotate);
  }
}

TEST_P(CatalogueCases, NoNaNAndNoZoomOutsideTheViewIsWritten) {
  Settings s = Loaded(*store, RunKind::Other);
  s.location.Zoom = 0.5;
  s.location.AValue = 0.125;
  // Stores good values first, so the second save below has something that a NaN could overwrite.
  StoreAllSettings(*store, s, RunKind::Other, false, 1.0, nullptr);
  const double nan = std::nan("");
  s.location.AValue = nan;
  s.location.BValue = nan;
  s.location.Zoom = nan;
  StoreAllSettings(*store, s, RunKind::Other, false, 1.0, nullptr);
  EXPECT_EQ(Narrow(StoredString(*store, u"SS\\Location", u"AValue")), "0.125");  // kept
  EXPECT_EQ(Narrow(StoredString(*store, u"SS\\Location", u"BValue")), "-1.14999999999999991");
  // The zoom is treated unlike the centre: a NaN there is stored as -1 and does not keep the
  // earlier 0.5, so the next run opens the default view.
  EXPECT_EQ(ReadRegDouble(*store, u"SS\\Location", u"Zoom", 0), -1.0);
  EXPECT_FALSE(WriteRegDouble(*store, u"SS\\Color", u"Probe", nan));
  EXPECT_FALSE(Has(*store, u"SS\\Color", u"Probe"));
  // A zoom beyond the range after the frame's scaling is kept at its edge.
  for (const double zoom : {std::numeric_limits<double>::infinity(), 1e308, 1e-300}) {
    SCOPED_TRACE(zoom);
    s.location.Zoom = zoom;
    // Replaces the NaN centre from above, leaving the zoom as the only value out of range.
    s.location.AValue = 0.125;
    s.location.BValue = 0.0;
    StoreAllSettings(*store, s, RunKind::Other, false, 1.0, nullptr);
    const double stored = ReadRegDouble(*store, u"SS\\Location", u"Zoom", 0);
    // Infinity and 1e308 end at the upper edge, 10; 1e-300 ends at the lower edge, 1e-13. Both
    // edges are zooms that the load accepts.
    EXPECT_EQ(stored, zoom > 1.0 ? 10.0 : 1e-13);
  }
}

// The hand-over stores only a view the next run can draw: a queue slot of an
// absurd but finite zoom gave a one-colour screen at the next start.
TEST_P(CatalogueCases, TheHandOverStoresOnlyADrawableView) {
  struct Case {
    NextLocation next;
    bool stored;
  };
  // Each location lists AValue, BValue, Zoom and Function. All but the last row spoil exactly one
  // of them; function 8 fails because the table of 8 entries ends at 7.
  const Case cases[] = {
      {{0.25, -0.5, 1e308, 3}, false},        {{0.25, -0.5, 1e-300, 3}, false},
      {{0.25, -0.5, 0.0, 3}, false},          {{0.25, -0.5, -1.0, 3}, false},
      {{0.25, -0.5, std::nan(""), 3}, false}, {{-1e308, -0.5, 0.001, 3}, false},
      {{0.25, 1e300, 0.001, 3}, false},       {{0.25, -0.5, 0.001, 8}, false},
      {{0.25, -0.5, 0.001, 3}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.next.AValue << "," << c.next.BValue << "," << c.next.Zoom
                                    << " func " << c.next.Function);
    // A marker that a successful hand-over overwrites. It does not disturb the load below: the
    // text reads as 0, and a zoom of 0 counts as missing.
    WriteRegString(*store, u"SS\\Location", u"NewZoom", u"old");
    Settings s = Loaded(*store, RunKind::Other);
    HandOver queue;
    queue.next = c.next;
    // The return value and the store must agree: a refused location returns false and leaves the
    // marker untouched.
    EXPECT_EQ(HandOverNextLocation(*store, s, queue), c.stored);
    EXPECT_EQ(StoredString(*store, u"SS\\Location", u"NewZoom") != u"old", c.stored);
  }
}

TEST_P(CatalogueCases, ACancelledConfigurationRunStillStoresTheTiming) {
  Settings s = Loaded(*store, RunKind::Configuration);
  s.app.SlideTime = 20000;
  s.app.SlideTimeF = 500;
  s.app.SlideZooms = 9;
  s.app.SlowdownAfter = 60;
  HandOver queue;
  // The divisor is below 1 on purpose. The zoom is still -1, and dividing it would store about
  // -1.5, which is no longer the marker for the default view.
  StoreAllSettings(*store, s, RunKind::Configuration, true, 683.0 / 1024.0, &queue);
  EXPECT_EQ(queue.asked, -2);  // no hand-over after a configuration run
  EXPECT_EQ(ReadRegDword(*store, u"SS\\Options", u"SlideTime", 0), 20000u);
  EXPECT_EQ(ReadRegDword(*store, u"SS\\Options", u"SlideTimeF", 0), 500u);
  EXPECT_EQ(ReadRegDword(*store, u"SS\\Options", u"SlideZooms", 0), 9u);
  EXPECT_EQ(ReadRegDword(*store, u"SS\\Options", u"SlowdownAfter", 0), 60u);
  for (const CatalogueEntry* e : Rows(SaveRule::HandOver)) {
    EXPECT_FALSE(Has(*store, e->subkey, e->name)) << Narrow(e->name);
  }
  // A zoom of exactly -1 is written unscaled; others are divided by the divisor.
  EXPECT_EQ(ReadRegDouble(*store, u"SS\\Location", u"Zoom", 0), -1.0);
  s.location.Zoom = 2.0;
  // 2.0 / 0.5 = 4.0, still under the upper edge of 10, so the check sees the division and no
  // clamping.
  StoreAllSettings(*store, s, RunKind::Configuration, true, 0.5, nullptr);
  EXPECT_EQ(ReadRegDouble(*store, u"SS\\Location", u"Zoom", 0), 4.0);
}

TEST_P(CatalogueCases, EverythingSavedLoadsBack) {
  Settings s = Loaded(*store, RunKind::Configuration);
  // The values are matched by position, so reordering the members of the location type would
  // change what this sets without any error.
  s.location = {0.125, -0.75, 0.003, 0.5, 6, true, 0.3, -0.01, 4000, 0};
  s.render.AntialiasLevel = 8;
  s.render.AntialiasOn = false;
  s.render.IterationRange = 3000;
  s.render.MaxIterations = 55555;
  s.texture.Shape = 5;
  s.texture.ContrastMax = 0.37f;
  s.texture.LightX = -1.23456789;
  s.texture.Texture = false;
  s.palette.MainOffset = 12.5;
  // A third has no finite decimal form, so this passes the exact comparison only if enough digits
  // are written.
  s.palette.ThetaB = -1.0 / 3.0;
  s.palette.DoHLS = 1;
  s.palette.SetGamma(2.75);
  s.palette.SplitAt = 77;
  s.colour.BackShading = 0.3f;
  s.colour.Enhance = 2;
  s.colour.Random = 300;
  s.colour.Background = 0x123456;  // never saved
  s.app.RandomFunction = false;
  s.app.SlideTime = 17000;
  s.app.Resolution = 7;
  // The last byte of the block, so a copy that stops short would be noticed.
  s.app.Custom[63] = 9;
  StoreAllSettings(*store, s, RunKind::Configuration, true, 1.0, nullptr);
  Settings back = Loaded(*store, RunKind::Configuration);
  // Starts as a copy of what was saved; the lines after it then change only the fields that a load
  // does not bring back as they were.
  Settings expected = s;
  expected.location.Julia = false;  // always starts off
  expected.palette.SplitAt = 0;     // every run starts unsplit
  expected.palette.Background = 0;
  expected.colour.Background = 0;
  // s.colour.Gamma was left as loaded. The 2.75 set through the palette is the value that comes
  // back, in the colour settings as well as in the palette.
  expected.colour.Gamma = 2.75;
  EXPECT_EQ(back.location, expected.location);
  EXPECT_TRUE(SamePaletteParameters(back.palette, expected.palette));
  EXPECT_EQ(back.colour.BackShading, 0.3f);
  EXPECT_EQ(back.colour.Enhance, 2);
  EXPECT_EQ(back.colour.Random, 300);
  EXPECT_EQ(back.colour.Gamma, 2.75);
  EXPECT_EQ(back.colour.Background, 0u);
  EXPECT_EQ(back.app, expected.app);
  EXPECT_EQ(back.render.IterationRange, 3000);
  EXPECT_FALSE(back.render.AntialiasOn);
  EXPECT_EQ(back.texture.Shape, 5);
  EXPECT_EQ(back.texture.ContrastMax, 0.37f);
  EXPECT_EQ(back.texture.LightX, -1.23456789);
  EXPECT_FALSE(back.texture.Texture);
}
