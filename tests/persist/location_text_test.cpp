/*
 * Checks the text form of a view: four sections of key=value lines that are written from a
 * Settings and read back into one. The byte layout and the reference files pin the format, round
 * trips show what survives it, and malformed or out-of-range lines show what is ignored and noted.
 * Reading goes either through a file, which must be decoded first, or through text in memory, and
 * both end in the same Settings. The deep zoom tests build on one shared Settings whose centre has
 * far more digits than a double holds. A fixture supplies a scratch folder and a counter of
 * colouring resets.
 */
#include "persist/location_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "persist/decimal_text.h"
#include "persist/settings_catalogue.h"
#include "persist/text_file.h"
#include "support/settings_store_cases.h"

namespace {

namespace fs = std::filesystem;

// Counts how often a read asks for the colouring to be rebuilt. Tests pass it where a read takes a
// ColouringReset pointer; others pass null there, which leaves the count alone.
struct CountingPalette : ColouringReset {
  int rebuilds = 0;
  void ResetColouring() override { ++rebuilds; }
};

// googletest builds a new fixture object for each test, so the folder starts out fresh and
// palette.rebuilds starts at 0. Within one test the count adds up over the reads that are given
// the palette.
class LocationText : public testing::Test {
 protected:
  void SetUp() override {
    // The object's address and the test's name together keep apart tests that run at the same time
    // in different processes, where the address alone could be the same.
    folder = fs::temp_directory_path() /
             ("kiv-location-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + "-" +
              testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder);
  }
  void TearDown() override {
    std::error_code error;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the test.
    fs::remove_all(folder, error);
  }
  fs::path WriteBytes(const std::string& name, const std::string& bytes) {
    const fs::path path = folder / name;
    // The stream is a temporary and closes at the end of this statement, so the bytes are on file
    // before the path is handed to a reader. Binary mode keeps CR LF as given on Windows too.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Reads a text into default settings, so a value the text does not give shows its default or
  // what its section's head sets. Each call passes the palette and so counts towards
  // palette.rebuilds.
  Settings Apply(std::u16string_view text) {
    Settings s;
    EXPECT_TRUE(ReadLocationText(s, nullptr, &text, &palette));
    return s;
  }
  fs::path folder;
  CountingPalette palette;
};

// Puts the low byte first whatever the machine's byte order: '[' (0x5B) becomes 5B 00. The mark at
// the start of a file is not added here; callers put FF FE first themselves.
std::string Utf16Le(std::u16string_view text) {
  std::string bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// Rounds through single precision. Out of line: g++ 12 at -O2 drops the
// rounding when two such conversions of neighbouring fields are vectorised.
__attribute__((noinline)) double Single(double value) {
  // The volatile object makes the compiler really store a float, so the double returned has lost
  // what a float cannot hold.
  volatile float narrowed = static_cast<float>(value);
  return narrowed;
}

// Climbs from this source file through tests/persist and tests to the root, then down to
// docs/views. Moving this file to another depth breaks the path, and a relative __FILE__ works
// only if the test runs from the matching directory.
fs::path ViewsFolder() {
  return fs::path(__FILE__).parent_path().parent_path().parent_path() / "docs" / "views";
}

}  // namespace

// The coordinates are right-aligned in 20 columns: -2 gets 18 spaces, while -1.14999999999999991
// fills them. Zoom is written as its reciprocal, 1 / 2.3 = 0.434782608695652217.
TEST_F(LocationText, WritesTheFirstLinesByteForByte) {
  Settings s;
  s.location.AValue = -2.0;
  s.location.BValue = -1.15;
  s.location.Zoom = 2.3;
  s.location.Rotate = 0.0;
  s.location.Limit = 128;
  const fs::path file = folder / "view.kiv";
  std::u16string buffer;
  // The returned length counts UTF-16 units without the mark, so the file has 2 bytes for the mark
  // and 2 for each unit.
  const std::size_t length = WriteLocationText(s, &file, &buffer);
  EXPECT_EQ(length, buffer.size());
  const std::string bytes = Bytes(file);
  const std::u16string start =
      u"[Location]\r\n"
      u"AValue=                  -2\r\n"
      u"BValue=-1.14999999999999991\r\n"
      u"Zoom=0.434782608695652217\r\n"
      u"Rotate=0\r\n"
      u"Limit=128\r\n";
  ASSERT_GE(bytes.size(), 2 + start.size() * 2);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(bytes.substr(2, start.size() * 2), Utf16Le(start));
  EXPECT_EQ(bytes.size(), 2 + 2 * length);  // no terminator
  EXPECT_TRUE(buffer.ends_with(u"LightY=      -4.5\r\n"));
  EXPECT_TRUE(buffer.find(u"\r\n[Options]\r\nAntialiasLevel=16\r\n") != std::u16string::npos);
  EXPECT_TRUE(buffer.find(u"\r\n[Color]\r\nGamma=      1.66\r\n") != std::u16string::npos);
  EXPECT_TRUE(buffer.find(u"\r\n[Texture]\r\nShape=3\r\n") != std::u16string::npos);
  // Extreme values stay within the bound and need no buffer.
  s.location.AValue = -DBL_MAX;
  s.palette.ThetaR = -DBL_MIN;
  EXPECT_LE(WriteLocationText(s, nullptr, nullptr), kLocationTextLimit);
}

TEST_F(LocationText, TheReferenceFilesReadAndWriteBackUnchanged) {
  for (const char* name : {"v1-whole.kiv", "v2-boundary.kiv"}) {
    const fs::path path = ViewsFolder() / name;
    Settings s;
    ASSERT_TRUE(ReadLocationText(s, &path, nullptr, &palette)) << path.string();
    // The files are UTF-8 with CR LF; written back they give the same text.
    const std::optional<std::u16string> original = ReadTextFile(path);
    ASSERT_TRUE(original);
    std::u16string written;
    WriteLocationText(s, nullptr, &written);
    // Line for line the same, except that values held in single precision
    // are written widened ("-0.80000001" where the file has "-0.8").
    std::u16string a, b;
    std::size_t pa = 0, pb = 0;
    int lines = 0;
    // Runs until both texts are used up. At the end of a text ReadTextLine gives an empty line and
    // stays where it is, so if one text is shorter its empty line meets a real one and fails the
    // name check below.
    while (pa < original->size() || pb < written.size()) {
      pa = ReadTextLine(*original, pa, a, 1024);
      pb = ReadTextLine(written, pb, b, 1024);
      ++lines;
      if (a == b) continue;
      const std::size_t ea = a.find(u'='), eb = b.find(u'=');
      // Lines may differ only in their value: the names before '=' must be equal. A differing
      // section head has no '=' and fails here.
      ASSERT_TRUE(ea != std::u16string::npos && a.substr(0, ea) == b.substr(0, eb)) << lines;
      // -0.8 and -0.80000001 are different doubles but round to the same float, so comparing as
      // floats accepts the widened form and still catches a changed value.
      EXPECT_EQ(static_cast<float>(DecimalToDouble(a.substr(ea + 1))),
                static_cast<float>(DecimalToDouble(b.substr(eb + 1))))
          << name << " line " << lines;
    }
    // Blank lines are not returned by ReadTextLine, so these are the 4 section heads and 66
    // values. A new key in the format changes this number and the 66 in
    // EveryWrittenNameIsACatalogueRowOfItsSection.
    EXPECT_EQ(lines, 70);
  }
  const fs::path v2 = ViewsFolder() / "v2-boundary.kiv";
  Settings s;
  ASSERT_TRUE(ReadLocationText(s, &v2, nullptr, nullptr));
  EXPECT_EQ(s.location.AValue, -0.743652775888888784);
  EXPECT_EQ(s.location.BValue, 0.131820903999999989);
  EXPECT_EQ(s.location.Zoom, 1.0 / 137755.102040816302);
  EXPECT_EQ(s.location.Limit, 5000);
  EXPECT_EQ(s.render.IterationRange, 4000);
  EXPECT_EQ(s.palette.Gamma, 1.66);
  EXPECT_TRUE(s.colour.AutoStretch);
  EXPECT_EQ(s.palette.MainOffset, 0.0);
  EXPECT_TRUE(s.texture.Texture);
  // The comparison needs the float constant: the double -0.8 is a different number from the
  // widened float that is held here.
  EXPECT_EQ(s.texture.SkinnyLo, -0.8f);
}

TEST_F(LocationText, ARoundTripRestoresAllButRotateAndTheLight) {
  Settings s;
  s.location = {-0.74365277588888878,
                0.13182090399999999,
                7.3e-9,
                0.123456789,
                5,
                true,
                -0.8,
                0.156,
                2345,
                0};
  s.render.AntialiasLevel = 24;
  s.render.AntialiasOn = false;
  s.render.IterationRange = 2500;
  s.render.MaxIterations = 777777;
  // Palette parameters are written with 8 significant digits.
  s.palette.ColorR = 1.25;
  // Eight significant digits, as many as the text keeps, so the value comes back equal. One more
  // digit here would be rounded away and the comparison of the palettes would fail.
  s.palette.ColorG = 3.1415927;
  s.palette.ColorB = 0.5;
  s.palette.ThetaR = -0.00014747103;
  s.palette.ThetaB = 0.0001;
  s.colour.BlackBlending = 0.625;
  s.colour.Background = 0x00FF8040;
  s.colour.AutoStretch = true;
  s.colour.Enhance = 3;
  s.palette.SetGamma(2.5);
  s.palette.MainOffset = -12.25;
  s.palette.OffsetR = 1.5;
  s.palette.OffsetG = 2.5;
  s.palette.OffsetB = 3.5;
  s.palette.ThetaG = 0.00012345678;
  s.palette.ColorPowB = 0.75;
  s.palette.ColorPowAll = 0.875;
  s.palette.ContrastR = 0.5;
  s.palette.BrightnessB = 0.25;
  s.palette.DoHLS = 1;
  s.texture.Shape = 4;
  s.texture.Solids = true;
  s.texture.StrawLength = 3.5f;
  s.texture.NumLights = 3;
  s.texture.Light3D = false;
  s.texture.Shadow = 0.25f;
  s.texture.LightX = -1.234567891;
  s.texture.LightY = 2.1;
  s.texture.Texture = false;
  // What a generated palette and the texture dialog also decide.
  s.palette.SplitAt = 2067;
  s.palette.SplitSkip = 1176289.3;
  s.colour.BackShading = 0.125f;
  s.texture.ContrastMax = 0.75f;
  s.texture.RotateLight = 0.5;

  std::u16string text;
  WriteLocationText(s, nullptr, &text);
  Settings back;
  const std::u16string_view view = text;
  ASSERT_TRUE(ReadLocationText(back, nullptr, &view, &palette));
  EXPECT_EQ(palette.rebuilds, 1);

  Settings expected = s;
  // Rotate is written with six digits, so 0.123456789 comes back as 0.123457.
  expected.location.Rotate = 0.123457;
  expected.palette.Background = s.colour.Background;  // put into entry 0
  // The light's position comes back through single precision: 2.1 is expected as the nearest
  // float, about 2.0999999.
  expected.texture.LightX = Single(s.texture.LightX);
  expected.texture.LightY = Single(s.texture.LightY);
  // The file holds 1 / zoom; its reciprocal may differ in the last bit.
  EXPECT_DOUBLE_EQ(back.location.Zoom, s.location.Zoom);
  // Once the zoom has passed the tolerant check, the value read is copied into the expectation so
  // that the exact comparison of the whole location can still be used for the other fields.
  expected.location.Zoom = back.location.Zoom;
  EXPECT_EQ(back.location, expected.location);
  EXPECT_TRUE(SamePaletteParameters(back.palette, expected.palette));
  EXPECT_TRUE(back.palette.dirty);
  EXPECT_EQ(back.palette.table[0], 0x00FF8040u);  // the background entry
  EXPECT_EQ(back.colour.BlackBlending, 0.625);
  EXPECT_EQ(back.colour.Background, 0x00FF8040u);
  EXPECT_TRUE(back.colour.AutoStretch);
  EXPECT_EQ(back.colour.Enhance, 3);
  EXPECT_EQ(back.render.AntialiasLevel, 24);
  EXPECT_FALSE(back.render.AntialiasOn);
  EXPECT_EQ(back.render.IterationRange, 2500);
  EXPECT_EQ(back.render.MaxIterations, 777777);
  EXPECT_EQ(back.render.Smoothing, 0);
  EXPECT_EQ(back.render.NewSmoothing, 1);
  EXPECT_EQ(back.texture.Shape, 4);
  EXPECT_TRUE(back.texture.Solids);
  EXPECT_EQ(back.texture.StrawLength, 3.5f);
  EXPECT_EQ(back.texture.NumLights, 3);
  EXPECT_FALSE(back.texture.Light3D);
  EXPECT_EQ(back.texture.Shadow, 0.25f);
  EXPECT_EQ(back.texture.LightX, expected.texture.LightX);
  EXPECT_EQ(back.texture.LightY, expected.texture.LightY);
  EXPECT_FALSE(back.texture.Texture);
  EXPECT_EQ(back.palette.SplitAt, 2067);
  EXPECT_EQ(back.palette.SplitSkip, 1176289.3);
  EXPECT_EQ(back.colour.BackShading, 0.125f);
  EXPECT_EQ(back.texture.ContrastMax, 0.75f);
  EXPECT_EQ(back.texture.RotateLight, 0.5);

  // Through a file too.
  const fs::path file = folder / "round.kiv";
  WriteLocationText(s, &file, nullptr);
  Settings fromFile;
  ASSERT_TRUE(ReadLocationText(fromFile, &file, nullptr, nullptr));
  // The coordinates are written with 18 significant digits. 17 are enough to bring back any double
  // exactly, so equality is right here, unlike for the reciprocal zoom.
  EXPECT_EQ(fromFile.location.AValue, expected.location.AValue);
  EXPECT_EQ(fromFile.location.Zoom, back.location.Zoom);
}

TEST_F(LocationText, ZoomIsTheReciprocalOfAtLeastATenth) {
  struct Case {
    std::u16string_view line;
    double zoom;
  };
  // The value in the text counts as at least 0.1, so the zoom is at most 1 / 0.1 = 10; text that
  // is no number ends there too. 4 gives 1 / 4 = 0.25. At the other end the zoom stops at
  // kMinZoom, which is where 1e300 and infinity land.
  for (const Case& c : {Case{u"Zoom=0", 10.0}, Case{u"Zoom=0.05", 10.0}, Case{u"Zoom=abc", 10.0},
                        Case{u"Zoom=-5", 10.0}, Case{u"Zoom=nan", 10.0}, Case{u"Zoom=4", 0.25},
                        Case{u"Zoom=1e300", kMinZoom}, Case{u"Zoom=inf", kMinZoom}}) {
    const std::u16string text = u"[Location]\r\n" + std::u16string(c.line) + u"\r\n";
    // Copying char16_t into a std::string narrows each unit, which loses nothing here because the
    // case lines are ASCII.
    EXPECT_EQ(Apply(text).location.Zoom, c.zoom) << std::string(c.line.begin(), c.line.end());
  }
}

TEST_F(LocationText, TheTexturingFlagRule) {
  struct Case {
    std::u16string_view text;
    bool texturing;
  };
  // An explicit Texture value in [Color] decides: 0 turns texturing off even if a [Texture]
  // section follows, and 7 turns it on without one. With -1, or with no such key, the presence of
  // a [Texture] section decides.
  for (const Case& c :
       {Case{u"", false}, Case{u"[Location]\r\nAValue=1\r\n", false}, Case{u"[Texture]\r\n", true},
        Case{u"[Color]\r\nTexture=0\r\n[Texture]\r\n", false},
        Case{u"[Color]\r\nTexture=7\r\n", true},
        Case{u"[Color]\r\nTexture=-1\r\n[Texture]\r\n", true},
        Case{u"[Color]\r\nTexture=-1\r\n", false}}) {
    Settings s = Apply(c.text);
    EXPECT_EQ(s.texture.Texture, c.texturing) << std::string(c.text.begin(), c.text.end());
  }
}

TEST_F(LocationText, AnEmptyTextureSectionGivesItsEntryValues) {
  Settings s;
  s.texture.ContrastMax = 0.9f;
  s.texture.RotateLight = 1.5;
  // The head has no line end after it, so this also shows that a section counts when it closes the
  // text.
  const std::u16string_view text = u"[Texture]";
  ASSERT_TRUE(ReadLocationText(s, nullptr, &text, nullptr));
  EXPECT_EQ(s.texture.Shape, 1);
  EXPECT_EQ(s.texture.NumLights, 1);
  EXPECT_FALSE(s.texture.Light3D);
  EXPECT_TRUE(s.texture.Look3D);
  EXPECT_EQ(s.texture.StrawLength, 2.0f);
  EXPECT_TRUE(s.texture.Texture);
  EXPECT_EQ(s.texture.ContrastMax, 0.9f);  // not touched
  EXPECT_EQ(s.texture.RotateLight, 1.5);
}

// The fields are first set away from what the heads give, so the checks show that merely entering
// [Location] or [Color] puts them back. Without that reset, values of the previous view would leak
// into one whose text leaves them out.
TEST_F(LocationText, SectionEntryResetsAndMainOffset) {
  Settings s;
  s.location.Function = 4;
  s.location.Julia = true;
  s.location.DDouble = 1;
  s.palette.ColorPowG = 3.0;
  s.palette.ContrastB = 0.2;
  s.palette.BrightnessR = 0.9;
  s.palette.DoHLS = 1;
  // MainOffset=5.5 fills the three channel offsets, and the OffsetG line after it then replaces
  // one of them.
  const std::u16string_view text = u"[Location]\r\n[Color]\r\nMainOffset=5.5\r\nOffsetG=-1\r\n";
  ASSERT_TRUE(ReadLocationText(s, nullptr, &text, nullptr));
  EXPECT_EQ(s.location.Function, 0);
  EXPECT_FALSE(s.location.Julia);
  EXPECT_EQ(s.location.DDouble, 0);
  EXPECT_EQ(s.palette.ColorPowG, 1.0);
  EXPECT_EQ(s.palette.ContrastB, 1.0);
  EXPECT_EQ(s.palette.BrightnessR, 0.5);
  EXPECT_EQ(s.palette.DoHLS, 0);
  EXPECT_EQ(s.palette.MainOffset, 5.5);
  EXPECT_EQ(s.palette.OffsetR, 5.5);
  EXPECT_EQ(s.palette.OffsetG, -1.0);  // a later key overrides
  EXPECT_EQ(s.palette.OffsetB, 5.5);
}

TEST_F(LocationText, KeysMatchExactly) {
  // No line here may set AValue or BValue: the names have a space before '=', the wrong case or a
  // leading space, one line has no '=', and the rest stand under [location], [Other] or [Options].
  // Both coordinates keep their defaults of -2 and -1.15.
  const Settings s = Apply(
      u"[Location]\r\nAValue =1\r\navalue=2\r\n AValue=3\r\nBValue\r\nFunction=9\r\n"
      u"[location]\r\nBValue=4\r\n[Other]\r\nBValue=5\r\n[Options]\r\nAValue=6\r\n"
      u"CPU=7\r\nAntialiasLevel= 12abc\r\n");
  EXPECT_EQ(s.location.AValue, -2.0);
  EXPECT_EQ(s.location.BValue, -1.15);
  EXPECT_EQ(s.location.Function, 0);  // outside 0..7
  // The number's leading space is skipped and reading stops at the first character that is no
  // digit, so " 12abc" gives 12.
  EXPECT_EQ(s.render.AntialiasLevel, 12);
}

TEST_F(LocationText, Utf8FilesWithAndWithoutAMark) {
  const std::string body =
      "[Location]\r\nAValue=0.5\r\n[Options]\r\nCPU=1\r\nIterationRange=222\r\n";
  Settings plain;
  const fs::path noMark = WriteBytes("plain.kiv", body);
  ASSERT_TRUE(ReadLocationText(plain, &noMark, nullptr, nullptr));
  EXPECT_EQ(plain.location.AValue, 0.5);
  EXPECT_EQ(plain.render.IterationRange, 222);
  // The UTF-8 mark that editors put first is not part of the text: the
  // first "[Location]" is seen.
  Settings marked;
  const fs::path withMark = WriteBytes("marked.kiv", "\xEF\xBB\xBF" + body);
  ASSERT_TRUE(ReadLocationText(marked, &withMark, nullptr, nullptr));
  EXPECT_EQ(marked.location.AValue, 0.5);
  EXPECT_EQ(marked.render.IterationRange, 222);
  // Only at the start: a mark further on is text.
  EXPECT_TRUE(*ReadTextFile(WriteBytes("m2.kiv",
                                       "\xEF\xBB\xBF"
                                       "a\xEF\xBB\xBF")) == u"a\ufeff");
  // Non-ASCII text decodes; invalid bytes become U+FFFD.
  const std::optional<std::u16string> text = ReadTextFile(WriteBytes("u.kiv",
                                                                     "a\xC3\xA9\xFF"
                                                                     "b"));
  // The literals above are split because a hex escape takes in every hex digit after it: "\xFFb"
  // would be one escape, not a byte followed by 'b'.
  ASSERT_TRUE(text);
  EXPECT_TRUE(*text == u"a\u00e9\ufffdb");
}

TEST_F(LocationText, FilesOf65536BytesAreRefused) {
  std::string utf16 = "\xFF\xFE" + Utf16Le(u"[Location]\r\nAValue=0.5\r\n");
  // 65535 bytes is the longest file accepted. Without the mark 65533 bytes remain, an odd number,
  // so the last unit is only half there and must not make the read fail. The padding comes after
  // the line end and leaves AValue=0.5 intact.
  utf16.resize(65535, ' ');
  const fs::path fits = WriteBytes("fits.kiv", utf16);
  Settings s;
  ASSERT_TRUE(ReadLocationText(s, &fits, nullptr, nullptr));
  EXPECT_EQ(s.location.AValue, 0.5);
  utf16.push_back(' ');
  const fs::path big = WriteBytes("big.kiv", utf16);
  EXPECT_FALSE(ReadTextFile(big));
  Settings untouched;
  // A value other than the default shows that a refused file changes nothing: had the [Location]
  // head been handled, Function would be 0.
  untouched.location.Function = 3;
  EXPECT_FALSE(ReadLocationText(untouched, &big, nullptr, &palette));
  // The count is 1 and not 2 because the read of the file that fits was given no palette.
  EXPECT_EQ(palette.rebuilds, 1);  // rebuilt even so
  EXPECT_EQ(untouched.location.Function, 3);
  EXPECT_EQ(untouched.location.AValue, -2.0);
  const fs::path missing = folder / "missing.kiv";
  EXPECT_FALSE(ReadLocationText(untouched, &missing, nullptr, &palette));
  EXPECT_EQ(palette.rebuilds, 2);
}

// A limit of 1024 gives at most 1023 characters a line, so 2000 come as 1023 and 977. The returned
// position is where the next call goes on. At the end of the text it no longer moves and the line
// is emptied, which loops over lines rely on to stop.
TEST(ReadTextLine, SplitsLongLinesAndSkipsBlankOnes) {
  const std::u16string text = std::u16string(2000, u'x') + u"\r\n\r\n\n\rnext\r\nlast";
  std::u16string line;
  std::size_t position = ReadTextLine(text, 0, line, 1024);
  EXPECT_EQ(line.size(), 1023u);
  position = ReadTextLine(text, position, line, 1024);
  EXPECT_EQ(line.size(), 977u);
  position = ReadTextLine(text, position, line, 1024);
  EXPECT_TRUE(line == u"next");
  position = ReadTextLine(text, position, line, 1024);
  EXPECT_TRUE(line == u"last");
  EXPECT_EQ(position, text.size());
  EXPECT_EQ(ReadTextLine(text, position, line, 1024), position);
  EXPECT_TRUE(line.empty());
}

// Only the last extension is replaced, and a dot in a folder's name does not count as one:
// my.pics/image gets .kiv appended.
TEST(LocationFileFor, ReplacesOrAppendsTheExtension) {
  EXPECT_EQ(LocationFileFor("pics/KM-0001.jpg"), std::filesystem::path("pics/KM-0001.kiv"));
  EXPECT_EQ(LocationFileFor("pics/a.b.bmp"), std::filesystem::path("pics/a.b.kiv"));
  EXPECT_EQ(LocationFileFor("my.pics/image"), std::filesystem::path("my.pics/image.kiv"));
}

TEST_F(LocationText, ValuesOutsideWhatCanBeDrawnAreIgnoredAndNamed) {
  struct Case {
    std::u16string_view line;  // inside its section
    std::u16string_view section;
  };
  // Some of these do not fit their type and some do but are refused all the same: -1e39 is beyond
  // a float, whose largest value is about 3.4e38, while 2147483647 is a valid int and 1e30 a valid
  // float.
  const Case cases[] = {
      {u"AntialiasLevel=2147483647", u"[Options]"},
      {u"AntialiasLevel=1", u"[Options]"},
      {u"IterationRange=-5", u"[Options]"},
      {u"MaxIterations=0", u"[Options]"},
      {u"BlackBlending=-1", u"[Options]"},
      {u"AValue=nan", u"[Location]"},
      {u"BValue=1e308", u"[Location]"},
      {u"Rotate=inf", u"[Location]"},
      {u"xJulia=-nan", u"[Location]"},
      {u"Limit=0", u"[Location]"},
      {u"Limit=2147483647", u"[Location]"},
      {u"Function=8", u"[Location]"},
      {u"ColorPowR=1e308", u"[Color]"},
      {u"ColorPowAll=0", u"[Color]"},
      {u"SplitAt=-1", u"[Color]"},
      {u"Gamma=nan", u"[Color]"},
      {u"LightX=1e308", u"[Texture]"},
      {u"StrawLength=-1e39", u"[Texture]"},
      {u"BackShading=1e30", u"[Color]"},
      {u"ContrastR=1e8", u"[Color]"},
      {u"ContrastG=-0.5", u"[Color]"},
      {u"ContrastB=inf", u"[Color]"},
      {u"BrightnessR=1e300", u"[Color]"},
      {u"BrightnessB=-2", u"[Color]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line.begin(), c.line.end()));
    const std::u16string text =
        std::u16string(c.section) + u"\r\n" + std::u16string(c.line) + u"\r\n";
    const std::u16string_view view = text;
    // The same section without the line: the value stays what it was.
    const std::u16string empty = std::u16string(c.section) + u"\r\n";
    const std::u16string_view emptyView = empty;
    // The baseline must come from a read of the bare section and not from default settings,
    // because the section head alone already sets values.
    Settings expected;
    ReadLocationText(expected, nullptr, &emptyView, nullptr);
    Settings s;
    LocationTextNotes notes;
    ReadLocationText(s, nullptr, &view, nullptr, &notes);
    // Exactly one note, holding the whole line as it stood in the text.
    EXPECT_EQ(notes.ignored, std::vector<std::u16string>{std::u16string(c.line)});
    EXPECT_EQ(notes.locationSection, c.section == u"[Location]");
    // Comparing the formatted texts covers all values the format holds at once, so a refused line
    // that changed some other field would show as well.
    EXPECT_EQ(FormatLocationText(s), FormatLocationText(expected));
  }
}

// The file names its values as the settings catalogue does, section by key:
// a name the catalogue does not know would be written from no field at all.
TEST(LocationTextNames, EveryWrittenNameIsACatalogueRowOfItsSection) {
  const Settings defaults;
  const std::u16string text = FormatLocationText(defaults);
  std::u16string_view key;
  int names = 0;
  std::size_t position = 0;
  std::u16string line;
  while (position < text.size()) {
    position = ReadTextLine(text, position, line, 1024);
    if (line == u"[Location]") key = kLocationKey;
    if (line == u"[Options]") key = kOptionsKey;
    if (line == u"[Color]") key = kColorKey;
    if (line == u"[Texture]") key = kTextureKey;
    // Section heads have no '='; they only switch the key under which the following names are
    // looked up.
    const std::size_t eq = line.find(u'=');
    if (eq == std::u16string::npos) continue;
    const std::u16string name = line.substr(0, eq);
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    EXPECT_NE(FindCatalogueEntry(key, name), nullptr);
    ++names;
  }
  EXPECT_EQ(names, 66);
}

namespace {

// Makes n digits that do not come from rounding: after the first, (i * 7 + 3) % 10 runs through 0
// 7 4 1 8 5 2 9 6 3 and repeats, so Digits(5, '7') is "70741". n must be at least 1, since the
// first digit is put in regardless.
std::string Digits(std::size_t n, char first) {
  std::string text(1, first);
  for (std::size_t i = 1; i < n; ++i) text.push_back(static_cast<char>('0' + (i * 7 + 3) % 10));
  return text;
}

Settings DeepSettings() {
  Settings s;
  s.deep.centreRe = "-0." + Digits(300, '7');
  s.deep.centreIm = "0." + Digits(300, '1') + "e-3";
  s.deep.zoom = 3.5e-150;
  s.location.Zoom = kMinZoom;
  // Has to come after the other changes to location. The deep lines are written only while
  // location still equals this copy; see DeepLinesAreDroppedOnceTheViewMoves.
  s.deep.ordinary = s.location;
  return s;
}

}  // namespace

TEST_F(LocationText, DeepCentresComeBackToTheLastDigit) {
  const Settings written = DeepSettings();
  const std::u16string text = FormatLocationText(written);
  ASSERT_LT(text.size(), kLocationTextLimit);  // nothing cut
  EXPECT_NE(text.find(u"CentreRe=" +
                      std::u16string(written.deep.centreRe.begin(), written.deep.centreRe.end()) +
                      u"\r\n"),
            std::u16string::npos);
  const Settings read = Apply(text);
  EXPECT_EQ(read.deep.centreRe, written.deep.centreRe);
  EXPECT_EQ(read.deep.centreIm, written.deep.centreIm);
  // The zoom passes through its reciprocal on the way out and again on the way in, so the last
  // bits may differ. The centres are kept as text and must match exactly.
  EXPECT_NEAR(read.deep.zoom / written.deep.zoom, 1.0, 1e-15);
  // What an older reader sees: the ordinary zoom clamped.
  EXPECT_EQ(read.location.Zoom, kMinZoom);
  // Writing what was read gives the same text, so repeated loading and saving does not make a deep
  // view drift.
  EXPECT_EQ(FormatLocationText(read), text);
  // Ordinary views write no deep lines, and a text without them ends a deep view.
  const Settings ordinary;
  EXPECT_EQ(FormatLocationText(ordinary).find(u"Centre"), std::u16string::npos);
  Settings again = read;
  const std::u16string plain = FormatLocationText(ordinary);
  const std::u16string_view plainView = plain;
  ReadLocationText(again, nullptr, &plainView, nullptr);
  EXPECT_FALSE(again.deep.Active());
}

// Below double's range the zoom goes into a DeepZoom line with its whole
// exponent; the Zoom line holds the deepest zoom double keeps, which a
// reader without DeepZoom draws instead (and an older one clamps).
TEST_F(LocationText, ZoomsBelowDoublesRangeComeBackWithTheirExponent) {
  for (const int exponent : {-500, -1000, -9999}) {
    Settings written = DeepSettings();
    written.deep.zoom = 0.4;
    written.deep.zoomExponent = exponent;
    const std::u16string text = FormatLocationText(written);
    // The zoom is 0.4 times ten to the exponent. Its reciprocal has the mantissa 1 / 0.4 = 2.5 and
    // the exponent's sign turned: -500 gives 2.5e+500, which no double can hold.
    const std::string ascii = "DeepZoom=2.50000000000000000e+" + std::to_string(-exponent) + "\r\n";
    const std::u16string line(ascii.begin(), ascii.end());
    EXPECT_NE(text.find(line), std::u16string::npos) << exponent;
    EXPECT_NE(text.find(u"Zoom=9.99999999999999904e+299\r\n"), std::u16string::npos);
    const Settings read = Apply(text);
    EXPECT_EQ(read.deep, written.deep) << exponent;
    EXPECT_EQ(read.location.Zoom, kMinZoom);
    EXPECT_EQ(FormatLocationText(read), text);
    // Without the DeepZoom line the view is the deepest plain one.
    std::u16string older = text;
    older.erase(older.find(line), line.size());
    const Settings plain = Apply(older);
    ASSERT_TRUE(plain.deep.Active());
    EXPECT_EQ(plain.deep.zoom, kMinDeepZoom);
    EXPECT_EQ(plain.deep.zoomExponent, 0);
  }
  // Zooms double holds keep their file byte for byte: no DeepZoom line.
  EXPECT_EQ(FormatLocationText(DeepSettings()).find(u"DeepZoom"), std::u16string::npos);
  // A DeepZoom line counts wherever it stands in the section.
  const Settings early =
      Apply(u"[Location]\r\nDeepZoom=1e700\r\nZoom=1e20\r\nCentreRe=-1.5\r\nCentreIm=0\r\n");
  // 1 / 1e700 is split into 1.0 and the exponent -700. It takes the place of the 1e-20 from the
  // Zoom line, although that line comes later.
  EXPECT_EQ(early.deep.zoomExponent, -700);
  EXPECT_EQ(early.deep.zoom, 1.0);
}

TEST_F(LocationText, HostileDeepZoomsAreIgnoredAndNamed) {
  // Besides broken numbers the list has well-formed ones that are refused: 1e10001 has too large
  // an exponent, -1e500 and 0e500 are not positive, and 1e5 is a zoom that needs no DeepZoom line.
  // U+0661 is a digit in Unicode but not in ASCII.
  const std::u16string values[] = {
      u"1e99999999", u"1e-99999999", u"1e10001",
      u"abc",        u"nan",         u"inf",
      u"-1e500",     u"0e500",       u"1e5",
      u"",           u"1e500\u0661", u"1." + std::u16string(2000, u'5') + u"e500",
  };
  for (const std::u16string& value : values) {
    const std::u16string line = u"DeepZoom=" + value;
    const std::u16string text =
        u"[Location]\r\nZoom=1e20\r\nCentreRe=-1.5\r\nCentreIm=0.25\r\n" + line + u"\r\n";
    const std::u16string_view view = text;
    Settings s;
    LocationTextNotes notes;
    ASSERT_TRUE(ReadLocationText(s, nullptr, &view, nullptr, &notes));
    // The rest of the deep view stands, at the Zoom line's depth.
    EXPECT_TRUE(s.deep.Active()) << value.size();
    EXPECT_EQ(s.deep.zoomExponent, 0) << value.size();
    EXPECT_EQ(s.deep.zoom, 1e-20) << value.size();
    // One note even for the value of 2000 digits: the part cut off by the line buffer is read as a
    // further line, has no '=' and adds no note.
    ASSERT_EQ(notes.ignored.size(), 1u) << value.size();
    EXPECT_EQ(notes.ignored.front().substr(0, 9), u"DeepZoom=");
  }
}

// A program without deep zoom (the Windows saver) reads a deep file, then
// pans: the deep lines would send the next reader elsewhere, so they go.
TEST_F(LocationText, DeepLinesAreDroppedOnceTheViewMoves) {
  Settings s = Apply(FormatLocationText(DeepSettings()));
  ASSERT_TRUE(s.deep.Active());
  EXPECT_NE(FormatLocationText(s).find(u"CentreRe="), std::u16string::npos);
  // Doubles near 2 lie less than 1e-15 apart, so this small step is enough to change AValue and
  // make location differ from the copy kept with the deep view.
  s.location.AValue += 1e-14;
  const std::u16string moved = FormatLocationText(s);
  EXPECT_EQ(moved.find(u"Centre"), std::u16string::npos);
  Settings plain;
  plain.location = s.location;
  EXPECT_EQ(moved, FormatLocationText(plain));
}

TEST_F(LocationText, DeepLinesAreKeptOnlyWhole) {
  struct Case {
    const char16_t* lines;
    bool deep;
  };
  // A deep view needs both coordinates and a zoom in the deep range, all since the last [Location]
  // head. 1e20 qualifies; 1e5 is too shallow and 1e301 too deep.
  const Case cases[] = {
      {u"Zoom=1e20\r\nCentreRe=-1.5\r\nCentreIm=0\r\n", true},
      {u"Zoom=1e20\r\n[Location]\r\nCentreRe=-1.5\r\nCentreIm=0\r\n", false},  // zoom left behind
      {u"Zoom=1e20\r\nCentreRe=-1.5\r\n", false},                              // one coordinate
      {u"CentreRe=-1.5\r\nCentreIm=0\r\n", false},                             // no zoom at all
      {u"Zoom=1e5\r\nCentreRe=-1.5\r\nCentreIm=0\r\n", false},                 // double resolves it
      {u"Zoom=1e301\r\nCentreRe=-1.5\r\nCentreIm=0\r\n", false},               // beyond the kernel
      {u"Zoom=inf\r\nCentreRe=-1.5\r\nCentreIm=0\r\n", false},
  };
  for (const Case& c : cases) {
    const std::u16string text = u"[Location]\r\n" + std::u16string(c.lines);
    // The difference of the addresses is the case's index in the table, which works because c
    // refers to the element itself and not to a copy.
    EXPECT_EQ(Apply(text).deep.Active(), c.deep) << &c - cases;
  }
}

TEST_F(LocationText, HostileDeepCentresAreIgnoredAndNamed) {
  // Longer than any file accepted by ReadTextFile, but a text handed over in memory is not held to
  // that bound, so the read succeeds and only the line is refused.
  const std::u16string longDigits(100000, u'7');
  // Stricter than the whole numbers in KeysMatchExactly: a leading space or anything after the
  // number refuses the line. So do forms that C's strtod takes, such as nan, inf and the
  // hexadecimal 0x1p3.
  const std::u16string values[] = {
      u"1." + longDigits, u"abc",   u"nan",      u"-nan", u"inf",      u"1e", u"--1", u" 1",
      u"1.2.3",           u"0x1p3", u"1e999999", u"",     u"12\u0661",
  };
  for (const std::u16string& value : values) {
    const std::u16string line = u"CentreRe=" + value;
    const std::u16string text = u"[Location]\r\nZoom=1e20\r\n" + line + u"\r\nCentreIm=0.25\r\n";
    const std::u16string_view view = text;
    Settings s;
    LocationTextNotes notes;
    ASSERT_TRUE(ReadLocationText(s, nullptr, &view, nullptr, &notes));
    // The CentreIm line is valid, but one coordinate alone makes no deep view.
    EXPECT_FALSE(s.deep.Active()) << value.size();
    ASSERT_FALSE(notes.ignored.empty()) << value.size();
    // The long line comes in cut at the reader's line buffer.
    EXPECT_EQ(notes.ignored.front().substr(0, 9), u"CentreRe=");
  }
}
