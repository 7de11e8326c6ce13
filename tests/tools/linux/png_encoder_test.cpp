// The PNG encoder's files read back exactly through PIL, whose decoder
// shares no code with it, for pictures that fill one compressed chunk or
// several, odd sizes and rows padded beyond their pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "linux/png_encoder.h"

namespace {

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Picture {
  int width;
  int height;
  int stride;
  std::vector<std::uint8_t> bytes;  // bottom-up rows of blue, green, red, unused
  BottomUpRows Rows() const { return {width, height, stride, bytes.data()}; }
  // Top row first, red, green, blue: what a decoder gives back.
  std::string Rgb() const {
    std::string rgb;
    for (int y = height - 1; y >= 0; --y) {
      const std::uint8_t* row = bytes.data() + static_cast<std::size_t>(y) * stride;
      for (int x = 0; x < width; ++x) {
        rgb += static_cast<char>(row[4 * x + 2]);
        rgb += static_cast<char>(row[4 * x + 1]);
        rgb += static_cast<char>(row[4 * x]);
      }
    }
    return rgb;
  }
};

// Noise does not compress, so a large noisy picture needs several IDAT
// chunks; a smooth one tests the Up filter's differences across rows.
Picture MakePicture(int width, int height, int stride, bool noise) {
  Picture p{width, height, stride,
            std::vector<std::uint8_t>(static_cast<std::size_t>(stride) * height)};
  std::mt19937 random(static_cast<unsigned>(width * 7919 + height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < stride; ++x) {
      const std::uint8_t v = noise ? static_cast<std::uint8_t>(random())
                                   : static_cast<std::uint8_t>(x * 3 + y * 5 + (x * y) / 7);
      p.bytes[static_cast<std::size_t>(y) * stride + x] = v;
    }
  }
  return p;
}

}  // namespace

TEST(PngEncoder, DecodesToTheExactPixelsAndText) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("png-encoder-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  {
    std::ofstream(dir / "read.py")
        << "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nim.load()\n"
           "open(sys.argv[2], 'wb').write(im.convert('RGB').tobytes())\n"
           "open(sys.argv[3], 'w', newline='').write(im.text.get('KivMandelbrot', '-'))\n"
           "print(im.format, im.mode, im.size[0], im.size[1], end='')\n";
  }
  struct Case {
    int width, height, stride;
    bool noise;
    const char* text;
  };
  const Case cases[] = {
      {1, 1, 4, false, "[Location]\r\nZoom=1\r\n"},
      {3, 2, 16, true, ""},  // padded rows, no text chunk
      {257, 31, 257 * 4, false, "[Location]\r\nAValue=-0.5\r\n"},
      {800, 600, 800 * 4, true, "[Location]\r\n"},  // more than one IDAT chunk
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const Picture picture = MakePicture(c.width, c.height, c.stride, c.noise);
    PngEncoder encoder;
    ASSERT_TRUE(encoder.Write(picture.Rows(), dir / "p.png", c.text));
    const std::string command =
        "cd '" + dir.string() + "' && /usr/bin/python3 read.py p.png p.rgb p.txt >out.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << Slurp(dir / "out.txt");
    EXPECT_EQ(Slurp(dir / "out.txt"),
              "PNG RGB " + std::to_string(c.width) + " " + std::to_string(c.height));
    EXPECT_TRUE(Slurp(dir / "p.rgb") == picture.Rgb());
    EXPECT_EQ(Slurp(dir / "p.txt"), *c.text ? std::string(c.text) : std::string("-"));
    if (c.noise && c.width == 800) {
      const std::string file = Slurp(dir / "p.png");
      std::size_t chunks = 0;
      for (std::size_t at = file.find("IDAT"); at != std::string::npos;
           at = file.find("IDAT", at + 4)) {
        ++chunks;
      }
      EXPECT_GE(chunks, 2u);
    }
  }
  EXPECT_TRUE(EncodePng({0, 0, 0, nullptr}, "x").empty());
  std::filesystem::remove_all(dir);
}
