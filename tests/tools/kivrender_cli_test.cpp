// kivrender through its command line: the files it writes, checked with
// independent readers, and every error class with its message and code.
#ifdef KIVRENDER_PATH

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "engine/fractal_location.h"
#include "kivrender_cli.h"
#include "location_io.h"

using namespace kivrender_cli;

namespace {

// Takes the least significant byte first, so the bytes 36 00 00 00 (hex) give 54. There is no
// bounds check: the caller must already know that at + 3 lies inside the vector.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
}
// Same byte order as U32 over two bytes: 20 00 (hex) gives 32.
std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// A PNG reader built from Python's standard library alone (zlib, struct):
// writes the pixels as raw RGB and the text chunks as "key=value" lines.
constexpr const char* kPngReader = R"(import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n'
pos, idat, texts = 8, b'', []
while pos < len(data):
    n, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if zlib.crc32(kind + body) != struct.unpack('>I', data[pos + 8 + n:pos + 12 + n])[0]:
        sys.exit('bad crc')
    if kind == b'IHDR':
        w, h, depth, colour = struct.unpack('>IIBB', body[:10])
        assert depth == 8 and colour == 2
    elif kind == b'IDAT':
        idat += body
    elif kind == b'tEXt':
        key, value = body.split(b'\0', 1)
        texts.append(key + b'=' + value)
    pos += 12 + n
raw, stride, out, prev = zlib.decompress(idat), w * 3, bytearray(), bytearray(w * 3)
for y in range(h):
    f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - 3] if i >= 3 else 0
        b = prev[i]
        c = prev[i - 3] if i >= 3 else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    out += line
    prev = line
open(sys.argv[2], 'wb').write(bytes(out))
open(sys.argv[3], 'wb').write(b'\n'.join(texts))
print(w, h)
)";

// Tests that compare two renders use one thread: with several, bands that
// meet antialias each other's border cells in whichever order the threads
// reach them, which can change a few pixels there from run to run.
const std::string kSmall = "--size 96x64 --seed 7 --quiet --threads 1";

}  // namespace

// The expected sizes follow from 4 bytes a pixel: a row is 96 * 4 = 384 bytes and needs no
// padding, 64 rows make 24576 bytes, and with 54 bytes of headers the file is 24630 bytes.
TEST(KivrenderCli, BmpHasTheSaversHeaderAndBottomUpRows) {
  Workspace ws;
  ASSERT_EQ(ws.Kivrender(kSmall + " --out p.bmp").exitCode, 0);
  const std::vector<std::uint8_t> bmp = Bytes(ws.Path("p.bmp"));
  const std::uint32_t width = 96, height = 64, data = width * 4 * height;
  // An ASSERT, because the header checks below index the vector directly and a shorter file would
  // be read past its end.
  ASSERT_EQ(bmp.size(), 54 + data);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(U32(bmp, 2), 54 + data);
  EXPECT_EQ(U16(bmp, 6), 0);
  EXPECT_EQ(U16(bmp, 8), 0);
  // The pixels start right after the 14-byte file header and the 40-byte info header. RgbFromBmp
  // depends on the same 54.
  EXPECT_EQ(U32(bmp, 10), 54u);
  EXPECT_EQ(U32(bmp, 14), 40u);
  EXPECT_EQ(U32(bmp, 18), width);
  EXPECT_EQ(U32(bmp, 22), height);  // positive: bottom-up
  EXPECT_EQ(U16(bmp, 26), 1);
  // 32 bits a pixel without compression is what lets RgbFromBmp step 4 bytes at a time and take a
  // row as width * 4.
  EXPECT_EQ(U16(bmp, 28), 32);
  EXPECT_EQ(U32(bmp, 30), 0u);
  EXPECT_EQ(U32(bmp, 34), data);
  for (std::size_t at : {38u, 42u, 46u, 50u}) EXPECT_EQ(U32(bmp, at), 0u) << "offset " << at;

  // The same picture as a PNG, read by ImageMagick, is top row first: the
  // BMP's last stored row must be the picture's top row.
  ASSERT_EQ(ws.Kivrender(kSmall + " --out p.png").exitCode, 0);
  // The helper gives back a zero width both when convert fails and when the decoded byte count is
  // not 96 * 64 * 3 = 18432, so the width check below covers both.
  const Rgb png = RgbThroughImageMagick(ws, "p.png", 96, 64);
  ASSERT_EQ(png.width, 96);
  const Rgb fromBmp = RgbFromBmp(bmp);
  EXPECT_EQ(fromBmp.pixels, png.pixels);
  // And the picture is not uniform, or the row order could not show.
  const auto firstRow = std::vector<std::uint8_t>(png.pixels.begin(), png.pixels.begin() + 96 * 3);
  const auto lastRow = std::vector<std::uint8_t>(png.pixels.end() - 96 * 3, png.pixels.end());
  EXPECT_NE(firstRow, std::vector<std::uint8_t>(lastRow.rbegin(), lastRow.rend()));
}

TEST(KivrenderCli, PngAndJpegDecodeWithIndependentReaders) {
  Workspace ws;
  ASSERT_EQ(ws.Kivrender(kSmall + " --out p.bmp").exitCode, 0);
  ASSERT_EQ(ws.Kivrender(kSmall + " --out p.png").exitCode, 0);
  ASSERT_EQ(ws.Kivrender(kSmall + " --out p.jpg").exitCode, 0);
  const Rgb reference = RgbFromBmp(Bytes(ws.Path("p.bmp")));

  const Outcome id = ws.Shell("identify -format '%m %w %h\\n' p.png p.jpg");
  EXPECT_EQ(id.exitCode, 0) << id.err;
  EXPECT_EQ(id.out, "PNG 96 64\nJPEG 96 64\n");

  // PNG through Python's standard library: exact pixels and the location text.
  {
    std::ofstream(ws.Path("read_png.py")) << kPngReader;
    const Outcome py = ws.Shell("python3 read_png.py p.png png.rgb png.txt");
    ASSERT_EQ(py.exitCode, 0) << py.err;
    EXPECT_EQ(py.out, "96 64\n");
    const std::vector<std::uint8_t> pixels = Bytes(ws.Path("png.rgb"));
    EXPECT_EQ(pixels, reference.pixels);
    const std::string text = Slurp(ws.Path("png.txt"));
    EXPECT_EQ(text.rfind("KivMandelbrot=[Location]\r\n", 0), 0u) << text.substr(0, 40);
    // The chunk holds the same text as the .kiv beside the picture (UTF-16 there).
    const std::string kiv = Slurp(ws.Path("p.kiv"));
    std::string narrowed;
    for (std::size_t i = 2; i + 1 < kiv.size(); i += 2) narrowed += kiv[i];
    EXPECT_EQ(text.substr(std::string("KivMandelbrot=").size()), narrowed);
  }

  // PNG through PIL, which has its own decoder: the same pixels and text.
  {
    std::ofstream(ws.Path("pil_png.py"))
        << "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
           "open(sys.argv[2], 'wb').write(im.convert('RGB').tobytes())\n"
           "open(sys.argv[3], 'w', newline='').write(im.text['KivMandelbrot'])\n"
           "print(im.mode, im.size[0], im.size[1])\n";
    const Outcome pil = ws.Shell("/usr/bin/python3 pil_png.py p.png pil.rgb pil.txt");
    ASSERT_EQ(pil.exitCode, 0) << pil.err;
    EXPECT_EQ(pil.out, "RGB 96 64\n");
    EXPECT_EQ(Bytes(ws.Path("pil.rgb")), reference.pixels);
    EXPECT_EQ(Slurp(ws.Path("pil.txt")).rfind("[Location]\r\nAValue=", 0), 0u);
  }

  // JPEG at quality 100 stays within a few levels of the exact picture.
  const Rgb jpeg = RgbThroughImageMagick(ws, "p.jpg", 96, 64);
  ASSERT_EQ(jpeg.pixels.size(), reference.pixels.size());
  double total = 0;
  for (std::size_t i = 0; i < jpeg.pixels.size(); ++i) {
    total += std::abs(int(jpeg.pixels[i]) - int(reference.pixels[i]));
  }
  EXPECT_LT(total / jpeg.pixels.size(), 4.0);
}

TEST(KivrenderCli, ErrorsGiveOneLineAndTheirOwnExitCode) {
  struct Case {
    std::string args;
    int exitCode;
    std::string message;
  };
  Workspace ws;
  {
    std::ofstream big(ws.Path("big.kiv"), std::ios::binary);
    // 65536 bytes is the smallest size that is refused, as the expected message says a location
    // file is under 65536.
    big << std::string(65536, 'x');
  }
  std::filesystem::create_directory(ws.Path("locked"));
  std::filesystem::permissions(
      ws.Path("locked"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // The expected code tells the class of error: 2 for options, 3 for picture and framing sizes, 4
  // for location files, 5 for an unknown picture format and 6 for a failed write. The text is
  // compared whole, including the final line break.
  const std::vector<Case> cases = {
      {"--frobnicate", 2, "kivrender: unknown option '--frobnicate' (try --help)\n"},
      {"--size", 2, "kivrender: option --size needs a value\n"},
      {"--threads 0", 2, "kivrender: bad --threads '0': expected 1 to 32\n"},
      {"--seed -4", 2, "kivrender: bad --seed '-4': expected 0 to 2147483647\n"},
      {"--size 0x10", 3,
       "kivrender: bad --size '0x10': expected WIDTHxHEIGHT, each side 1 to 16384\n"},
      {"--size 16385x10", 3,
       "kivrender: bad --size '16385x10': expected WIDTHxHEIGHT, each side 1 to 16384\n"},
      {"--framing 640by480", 3,
       "kivrender: bad --framing '640by480': expected WIDTHxHEIGHT, each side 1 to 16384\n"},
      {"--kiv missing.kiv", 4,
       "kivrender: cannot read location file 'missing.kiv': no such file\n"},
      {"--kiv big.kiv", 4,
       "kivrender: location file 'big.kiv' is too large (a location file is under 65536 bytes)\n"},
      {"--out picture.gif", 5,
       "kivrender: cannot tell the picture format of 'picture.gif': use .bmp, .jpg, .jpeg or "
       ".png\n"},
      {"--out no/such/folder/p.png", 6,
       "kivrender: cannot write 'no/such/folder/p.png' (folder missing or not writable)\n"},
      {"--out locked/p.png", 6,
       "kivrender: cannot write 'locked/p.png' (folder missing or not writable)\n"},
      {"--out . ", 5,
       "kivrender: cannot tell the picture format of '.': use .bmp, .jpg, .jpeg or .png\n"},
  };
  const bool root = ws.Shell("test \"$(id -u)\" = 0").exitCode == 0;
  for (const Case& c : cases) {
    if (root && c.args.find("locked") != std::string::npos) continue;  // root writes anywhere
    // The case's arguments come after valid ones, so the error can only come from the case itself.
    // The printed text must all be on stderr, with stdout empty even though the run failed.
    const Outcome o = ws.Kivrender("--size 16x16 --quiet " + c.args);
    EXPECT_EQ(o.exitCode, c.exitCode) << c.args;
    EXPECT_EQ(o.err, c.message) << c.args;
    EXPECT_EQ(o.out, "") << c.args;
  }
  // Nothing was written by any of them.
  std::vector<std::string> files = ws.Files();
  // A directory iterator gives names in no fixed order, so they are sorted before the comparison.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"big.kiv", "locked"}));
  // Gives write permission back before the Workspace destructor runs. An ordinary user could not
  // delete anything inside a folder without it, and the destructor ignores such errors.
  std::filesystem::permissions(ws.Path("locked"), std::filesystem::perms::owner_all);
}

TEST(KivrenderCli, AFailedWriteLeavesNothingBehind) {
  Workspace ws;
  // The picture's name is taken by a folder: the write must fail cleanly.
  std::filesystem::create_directory(ws.Path("taken.png"));
  const Outcome o = ws.Kivrender(kSmall + " --out taken.png");
  EXPECT_EQ(o.exitCode, 6);
  EXPECT_EQ(o.err, "kivrender: cannot write 'taken.png' (folder missing or not writable)\n");
  // The folder that took the name is still there and is the only entry, so neither a partly
  // written picture nor a location file was left beside it.
  EXPECT_EQ(ws.Files(), std::vector<std::string>{"taken.png"});
}

TEST(KivrenderCli, HelpAndSeedMessages) {
  Workspace ws;
  const Outcome help = ws.Kivrender("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("usage: kivrender [options]"), std::string::npos);

  // No --quiet, because the messages are what is tested. One thread is needed for the byte
  // comparison of the two pictures at the end.
  const Outcome noSeed = ws.Kivrender("--size 32x32 --threads 1 --out s.bmp");
  EXPECT_EQ(noSeed.exitCode, 0);
  // The prefix is 13 characters long, and the extraction below counts on that: it takes the text
  // from position 13 up to the next space as the seed.
  EXPECT_EQ(noSeed.out.rfind("palette seed ", 0), 0u) << noSeed.out;
  EXPECT_NE(noSeed.out.find("wrote s.bmp and s.kiv\n"), std::string::npos) << noSeed.out;
  EXPECT_EQ(noSeed.err, "");  // not a terminal: no progress bar

  // The printed seed draws the same picture again.
  const std::string seed = noSeed.out.substr(13, noSeed.out.find(' ', 13) - 13);
  ASSERT_EQ(
      ws.Kivrender("--size 32x32 --threads 1 --quiet --out again.bmp --seed " + seed).exitCode, 0);
  EXPECT_EQ(Bytes(ws.Path("s.bmp")), Bytes(ws.Path("again.bmp")));
}

namespace {

// A location file's lines (UTF-16 after FF FE, CR LF ends) as narrow strings.
std::vector<std::string> KivLines(const std::string& bytes) {
  std::vector<std::string> lines;
  // An empty list means the byte-order mark is missing. The round-trip test turns that into its
  // own failure message.
  if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE') return lines;
  std::string line;
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const char c = bytes[i];
    // A non-zero high byte is a character that does not fit in a narrow string, so the whole
    // result is dropped rather than returned with a wrong character in it.
    if (bytes[i + 1] != 0) return {};
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  // Keeps a last line that has no line break. KivBytes would then add one, so the two functions
  // undo each other only for files whose every line ends in CR LF.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The reverse of KivLines: the single line "A" becomes FF FE 41 00 0D 00 0A 00.
std::string KivBytes(const std::vector<std::string>& lines) {
  std::string bytes = "\xFF\xFE";
  for (const std::string& line : lines) {
    for (const char c : line + "\r\n") {
      bytes += c;
      bytes += '\0';
    }
  }
  return bytes;
}

}  // namespace

TEST(KivrenderCli, LocationFileBesideThePictureAndItsRoundTrip) {
  Workspace ws;
  ASSERT_EQ(ws.Kivrender("--size 120x80 --seed 5 --quiet --threads 1 --out first.png").exitCode, 0);
  const std::string first = Slurp(ws.Path("first.kiv"));
  const std::vector<std::string> lines = KivLines(first);
  ASSERT_FALSE(lines.empty()) << "not UTF-16 with a byte-order mark";
  std::vector<std::string> headers;
  for (const std::string& l : lines) {
    // front() needs at least one character, so this relies on the file having no blank lines.
    if (l.front() == '[') headers.push_back(l);
  }
  EXPECT_EQ(headers, (std::vector<std::string>{"[Location]", "[Options]", "[Color]", "[Texture]"}));
  // The limit recorded is the adapted one, not the starting 128.
  EXPECT_EQ(lines[5].rfind("Limit=", 0), 0u);
  // The sixth line is addressed by position here and in the edit further down. A change in the
  // order of the [Location] lines means changing the index in each place.
  EXPECT_NE(lines[5], "Limit=128");

  // Rendering the file again reproduces it byte for byte; from then on the
  // pictures are the same too (the first palette had digits the file rounds).
  ASSERT_EQ(
      ws.Kivrender("--size 120x80 --quiet --threads 1 --kiv first.kiv --out second.bmp").exitCode,
      0);
  EXPECT_EQ(Slurp(ws.Path("second.kiv")), first);
  ASSERT_EQ(
      ws.Kivrender("--size 120x80 --quiet --threads 1 --kiv second.kiv --out third.bmp").exitCode,
      0);
  EXPECT_EQ(Slurp(ws.Path("third.kiv")), first);
  EXPECT_EQ(Bytes(ws.Path("third.bmp")), Bytes(ws.Path("second.bmp")));

  // A file read in is written out unchanged apart from the adapted Limit.
  std::vector<std::string> edited = lines;
  edited[5] = "Limit=37";
  { std::ofstream(ws.Path("edited.kiv"), std::ios::binary) << KivBytes(edited); }
  // Several threads are fine here, since only the location text is compared and not the pixels.
  ASSERT_EQ(ws.Kivrender("--size 120x80 --quiet --kiv edited.kiv --out out.bmp").exitCode, 0);
  std::vector<std::string> written = KivLines(Slurp(ws.Path("out.kiv")));
  ASSERT_EQ(written.size(), lines.size());
  EXPECT_NE(written[5], "Limit=37");
  // Puts the edited limit back after checking that it was replaced, so that one comparison covers
  // all the other lines.
  written[5] = edited[5];
  EXPECT_EQ(KivBytes(written), KivBytes(edited));
}

TEST(KivrenderCli, APictureComesBackFromItsLocationFile) {
  Workspace ws;
  // The leading space matters, as this is joined directly onto the case's own arguments.
  const std::string common = " --size 160x90 --quiet --threads 1";
  struct Case {
    std::string first;  // how the first picture is made
  };
  for (const Case& c : {Case{"--seed 8"}, Case{"--seed 1234567"},
                        Case{std::string("--kiv '") + KIVRENDER_VIEWS_DIR + "/v2-boundary.kiv'"},
                        Case{std::string("--kiv '") + KIVRENDER_VIEWS_DIR + "/v1-whole.kiv'"}}) {
    SCOPED_TRACE(c.first);
    // Each round overwrites the same names. The ASSERTs on both runs stop the test before files
    // left from an earlier round could be compared.
    ASSERT_EQ(ws.Kivrender(c.first + common + " --out x1.bmp").exitCode, 0);
    ASSERT_EQ(ws.Kivrender("--kiv x1.kiv" + common + " --out x2.bmp").exitCode, 0);
    EXPECT_EQ(Bytes(ws.Path("x1.bmp")), Bytes(ws.Path("x2.bmp")));
    EXPECT_EQ(Slurp(ws.Path("x1.kiv")), Slurp(ws.Path("x2.kiv")));
  }
}

TEST(KivrenderCli, FilesThatAreNotLocationFilesAreRefused) {
  Workspace ws;
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The explicit lengths keep the zero bytes inside the literals. Without them the strings would
  // end at the first zero, after 4 bytes for random.kiv and 8 for picture.kiv. The last case has
  // proper section headers, just not [Location].
  const std::vector<Case> cases = {
      {"empty.kiv", ""},
      {"random.kiv", std::string("\x9a\x01\xff\x42\x00\x17\x80[Options]\r\nCPU=3\r\n", 22)},
      {"picture.kiv", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
      {"sections.kiv", "[Color]\r\nGamma=2\r\n[Texture]\r\n"},
  };
  for (const Case& c : cases) {
    std::ofstream(ws.Path(c.name), std::ios::binary) << c.bytes;
    const Outcome o =
        ws.Kivrender(std::string("--size 16x12 --quiet --kiv ") + c.name + " --out x.bmp");
    EXPECT_EQ(o.exitCode, 4) << c.name;
    EXPECT_EQ(o.err, std::string("kivrender: '") + c.name +
                         "' is not a location file (no [Location] section)\n");
    // Removing the input each round lets the final check ask for an empty folder, which shows that
    // no x.bmp or x.kiv was written.
    std::filesystem::remove(ws.Path(c.name));
  }
  EXPECT_TRUE(ws.Files().empty());
}

TEST(KivrenderCli, ValuesThatCannotBeDrawnAreIgnoredInOneLine) {
  Workspace ws;
  std::ofstream(ws.Path("bad.kiv"), std::ios::binary)
      << "[Location]\r\nAValue=nan\r\nBValue=1e308\r\nRotate=-nan\r\nxJulia=inf\r\n"
         "[Options]\r\nAntialiasLevel=-1\r\nMaxIterations=0\r\nIterationRange=-5\r\n";
  // Bad values do not make the run fail. The notice goes to stderr despite --quiet and lists them
  // in file order across both sections.
  const Outcome o = ws.Kivrender("--size 16x12 --quiet --kiv bad.kiv --out x.bmp");
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_EQ(o.err,
            "kivrender: 'bad.kiv': ignored AValue=nan, BValue=1e308, Rotate=-nan, xJulia=inf, "
            "AntialiasLevel=-1, MaxIterations=0, IterationRange=-5 (not a number, or outside what "
            "can be drawn); the defaults stand\n");
  const std::string kiv = Slurp(ws.Path("x.kiv"));
  std::string narrow;
  // Lower case catches any spelling of nan and inf, and is why the key searched for below is in
  // lower case too.
  for (std::size_t i = 2; i < kiv.size(); i += 2) narrow += static_cast<char>(std::tolower(kiv[i]));
  EXPECT_EQ(narrow.find("nan"), std::string::npos);
  EXPECT_EQ(narrow.find("inf"), std::string::npos);
  EXPECT_NE(narrow.find("antialiaslevel=16\r\n"), std::string::npos);
}

// A zoom beyond what can be drawn is drawn at the nearest that can, about the
// centre the file asks for, and said so in one line.
TEST(KivrenderCli, AZoomBroughtIntoRangeSaysSoAndKeepsTheCentre) {
  Workspace ws;
  struct Case {
    const char* zoom;     // the file's magnification
    double asked;         // the span it asks for
    const char* message;  // after "kivrender: 'z.kiv': "
    bool centreKept;
  };
  const Case cases[] = {
      {"1e20", 1e-20,
       "Zoom=1e20 is outside what can be drawn; drawn at Zoom=1e+13 about the "
       "same centre",
       true},
      {"0.01", 100.0,
       "Zoom=0.01 is outside what can be drawn; drawn at Zoom=0.1 about the "
       "same centre",
       true},
      // No span to take a centre from: the corner stays.
      {"0", 0.0, "Zoom=0 is outside what can be drawn; drawn at Zoom=0.1", false},
  };
  const int width = 64, height = 48;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    // Near the origin the doubles resolve far finer than the deepest pixel.
    std::ofstream(ws.Path("z.kiv"), std::ios::binary)
        << "[Location]\r\nAValue=0.001\r\nBValue=0.002\r\nRotate=0.5\r\nZoom=" << c.zoom
        << "\r\nLimit=200\r\n";
    const Outcome o =
        ws.Kivrender("--size 64x48 --quiet --seed 1 --threads 1 --kiv z.kiv --out out.bmp");
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.err, std::string("kivrender: 'z.kiv': ") + c.message + "\n");

    Scene written;
    ASSERT_EQ(LoadLocationFile(ws.Path("out.kiv"), written), LocationLoad::kOk);
    const FractalLocation& drawn = written.settings.location;
    FractalLocation asked = drawn;
    asked.AValue = 0.001;
    asked.BValue = 0.002;
    if (!c.centreKept) {
      EXPECT_EQ(drawn.AValue, asked.AValue);
      EXPECT_EQ(drawn.BValue, asked.BValue);
      continue;
    }
    asked.Zoom = c.asked;
    const Complex2 want = PixelToComplex(asked, kSaverReferenceHeight, width / 2.0, height / 2.0);
    const Complex2 got = PixelToComplex(drawn, kSaverReferenceHeight, width / 2.0, height / 2.0);
    const double pixel = drawn.Zoom / kSaverReferenceHeight;
    EXPECT_LE(std::hypot(got.re - want.re, got.im - want.im), pixel / 2);
    // The corner did move: keeping it would have slid the centre away.
    EXPECT_GT(std::hypot(drawn.AValue - asked.AValue, drawn.BValue - asked.BValue), pixel);
  }
}

TEST(KivrenderCli, AUtf8FileWithAByteOrderMarkIsRead) {
  Workspace ws;
  std::ofstream(ws.Path("marked.kiv"), std::ios::binary)
      << "\xEF\xBB\xBF[Location]\r\nAValue=-0.75\r\nBValue=0.1\r\nZoom=100\r\n";
  // The three mark bytes stand directly before [Location], so the header is found only if the
  // reader skips them.
  const Outcome o = ws.Kivrender("--size 16x12 --quiet --kiv marked.kiv --out x.bmp");
  EXPECT_EQ(o.exitCode, 0) << o.err;
  const std::string kiv = Slurp(ws.Path("x.kiv"));
  std::string narrow;
  for (std::size_t i = 2; i < kiv.size(); i += 2) narrow += kiv[i];
  // The number is written right-aligned, hence the run of spaces. Finding -0.75 shows that the
  // value came from the file.
  EXPECT_NE(narrow.find("AValue=               -0.75\r\n"), std::string::npos) << narrow;
}

TEST(KivrenderCli, ALocationNameTakenByAFolderIsNamed) {
  Workspace ws;
  std::filesystem::create_directory(ws.Path("x.kiv"));
  // The picture's own name is free and only the location file's is taken, so the message has to
  // name x.kiv and not x.png.
  const Outcome o = ws.Kivrender("--size 16x12 --quiet --out x.png");
  EXPECT_EQ(o.exitCode, 6);
  EXPECT_EQ(o.err, "kivrender: cannot write 'x.kiv' (folder missing or not writable)\n");
}

TEST(KivrenderCli, AnInterruptLeavesNoTemporaryFiles) {
  // A non-interactive shell starts background commands with SIGINT ignored, so the INT case works
  // only if the program installs its own handler. Both signals must end in the same code, 130.
  for (const char* signal : {"INT", "TERM"}) {
    SCOPED_TRACE(signal);
    Workspace ws;
    // Interrupted while drawing or while writing: either way nothing is left.
    const Outcome o = ws.Shell(std::string("'") + KIVRENDER_PATH +
                               "' --size 2400x1800 --threads 1 --quiet --seed 3 --out a.png "
                               "2>../interrupt-" +
                               signal +
                               ".err & "
                               "pid=$!; sleep 1; kill -" +
                               signal + " $pid; wait $pid; echo $?");
    // Shell's redirections apply to the last command only, which is echo. The program's exit code
    // is therefore read from the output, as o.exitCode belongs to echo.
    EXPECT_EQ(o.out, "130\n") << o.err;
    // The program's stderr was sent to the parent folder so that the workspace itself can be
    // checked for being empty. The Workspace destructor does not reach this file, so it is removed
    // by hand.
    const std::filesystem::path err =
        ws.Dir().parent_path() / (std::string("interrupt-") + signal + ".err");
    EXPECT_EQ(Slurp(err), "kivrender: interrupted; nothing written\n");
    std::filesystem::remove(err);
    EXPECT_TRUE(ws.Files().empty());
  }
}

#if !defined(__SANITIZE_ADDRESS__)
// ulimit -v counts in KiB, so the cap is about 586 MiB, while 8192 * 8192 pixels at 4 bytes
// already take 256 MiB for a single copy. The cap is set in the child shell and does not touch the
// test process.
TEST(KivrenderCli, AnAddressSpaceCapGivesTheMemoryExitCode) {
  Workspace ws;
  // The sanitizers' shadow memory does not fit under such a cap; this build has none.
  const Outcome o = ws.Shell(std::string("ulimit -v 600000; '") + KIVRENDER_PATH +
                             "' --size 8192x8192 --quiet --out big.bmp");
  EXPECT_EQ(o.exitCode, 7) << o.err;
  EXPECT_EQ(o.err.rfind("kivrender: ", 0), 0u) << o.err;
  // Only the prefix and the single line break are fixed, so the wording of the message may change.
  EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
  EXPECT_TRUE(ws.Files().empty());
}
#endif

#endif  // KIVRENDER_PATH
