#pragma once
// Runs the built kivrender (and the independent decoders) the way a user
// does, in a private temporary folder, and reads back what they produced.
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace kivrender_cli {

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::uint8_t> Bytes(const std::filesystem::path& p) {
  const std::string s = Slurp(p);
  return {s.begin(), s.end()};
}

// A fresh folder for one test, removed at the end.
class Workspace {
 public:
  Workspace() {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() /
           ("kivrender-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
  }
  ~Workspace() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  std::filesystem::path Path(const std::string& name) const { return dir_ / name; }
  const std::filesystem::path& Dir() const { return dir_; }

  // Runs a shell command line inside the folder.
  Outcome Shell(const std::string& command) const {
    const std::string line = "cd '" + dir_.string() + "' && " + command + " >'" +
                             (dir_ / ".stdout").string() + "' 2>'" + (dir_ / ".stderr").string() +
                             "'";
    const int status = std::system(line.c_str());
    Outcome o;
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.out = Slurp(dir_ / ".stdout");
    o.err = Slurp(dir_ / ".stderr");
    std::filesystem::remove(dir_ / ".stdout");
    std::filesystem::remove(dir_ / ".stderr");
    return o;
  }

  Outcome Kivrender(const std::string& arguments) const {
    return Shell(std::string("'") + KIVRENDER_PATH + "' " + arguments);
  }

  // Names of the files in the folder.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      names.push_back(e.path().filename().string());
    }
    return names;
  }

 private:
  std::filesystem::path dir_;
};

struct Rgb {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // top row first, 3 bytes a pixel
};

// A BMP as kivrender writes it, turned into top-down RGB through its header.
inline Rgb RgbFromBmp(const std::vector<std::uint8_t>& bmp) {
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 |
                                      bmp[at + 3] << 24);
  };
  Rgb rgb;
  rgb.width = static_cast<int>(u32(18));
  rgb.height = static_cast<int>(u32(22));
  const std::size_t stride = static_cast<std::size_t>(rgb.width) * 4;
  for (int y = 0; y < rgb.height; ++y) {
    const std::size_t row = 54 + (static_cast<std::size_t>(rgb.height - 1 - y)) * stride;
    for (int x = 0; x < rgb.width; ++x) {
      const std::size_t at = row + static_cast<std::size_t>(x) * 4;
      rgb.pixels.push_back(bmp[at + 2]);
      rgb.pixels.push_back(bmp[at + 1]);
      rgb.pixels.push_back(bmp[at + 0]);
    }
  }
  return rgb;
}

// Raw RGB of any picture file through ImageMagick, which shares no code with
// the encoders under test.
inline Rgb RgbThroughImageMagick(const Workspace& ws, const std::string& file, int width,
                                 int height) {
  Rgb rgb;
  const Outcome o = ws.Shell("convert '" + file + "' -depth 8 rgb:decoded.rgb");
  if (o.exitCode != 0) return rgb;
  const std::vector<std::uint8_t> raw = Bytes(ws.Path("decoded.rgb"));
  std::filesystem::remove(ws.Path("decoded.rgb"));
  if (raw.size() != static_cast<std::size_t>(width) * height * 3) return rgb;
  rgb.width = width;
  rgb.height = height;
  rgb.pixels = raw;
  return rgb;
}

}  // namespace kivrender_cli
