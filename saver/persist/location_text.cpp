#include "persist/location_text.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "persist/decimal_text.h"
#include "persist/settings_catalogue.h"
#include "persist/text_file.h"
#include "persist/whole_file.h"

namespace {

// Appends lines up to the bound, cutting what does not fit.
class LocationTextWriter {
 public:
  void Line(std::u16string_view text) {
    Append(text);
    Append(u"\r\n");
  }
  void Real(std::u16string_view key, const char* format, double value) {
    Field(key, PrintfText(format, value));
  }
  void Integer(std::u16string_view key, int value) { Field(key, PrintfText("%d", value)); }
  std::u16string Take() { return std::move(text_); }

 private:
  void Field(std::u16string_view key, const std::u16string& value) {
    Append(key);
    Append(u"=");
    Append(value);
    Append(u"\r\n");
  }
  void Append(std::u16string_view part) {
    const std::size_t room = kLocationTextLimit - text_.size();
    text_.append(part.substr(0, room));
  }
  std::u16string text_;
};

constexpr const char* kWide = "%20.18g";
constexpr const char* kShort = "%10.8g";

}  // namespace

std::u16string FormatLocationText(const Settings& s) {
  LocationTextWriter w;
  const FractalLocation& l = s.location;
  w.Line(u"[Location]");
  w.Real(u"AValue", kWide, l.AValue);
  w.Real(u"BValue", kWide, l.BValue);
  w.Real(u"Zoom", kWide, 1.0 / l.Zoom);
  w.Real(u"Rotate", "%g", l.Rotate);
  w.Integer(u"Limit", l.Limit);
  w.Real(u"xJulia", kWide, l.xJulia);
  w.Real(u"yJulia", kWide, l.yJulia);
  w.Integer(u"Function", l.Function);
  w.Integer(u"Julia", l.Julia ? 1 : 0);

  const RenderSettings& r = s.render;
  w.Line(u"[Options]");
  w.Integer(u"AntialiasLevel", r.AntialiasLevel);
  w.Integer(u"AntialiasOn", r.AntialiasOn ? 1 : 0);
  w.Real(u"BlackBlending", kShort, s.colour.BlackBlending);
  w.Integer(u"IterationRange", r.IterationRange);
  w.Integer(u"MaxIterations", r.MaxIterations);

  const Palette& p = s.palette;
  w.Line(u"[Color]");
  w.Real(u"Gamma", kShort, p.Gamma);
  w.Integer(u"AutoStretch", s.colour.AutoStretch ? 1 : 0);
  w.Integer(u"Smoothing", r.Smoothing);
  w.Integer(u"NewSmoothing", r.NewSmoothing);
  w.Integer(u"Enhance", s.colour.Enhance);
  w.Real(u"MainOffset", kShort, p.MainOffset);
  w.Integer(u"DoHLS", p.DoHLS);
  w.Integer(u"Texture", s.texture.Texture ? 1 : 0);
  w.Real(u"ColorR", kShort, p.ColorR);
  w.Real(u"ColorG", kShort, p.ColorG);
  w.Real(u"ColorB", kShort, p.ColorB);
  w.Real(u"ThetaR", kShort, p.ThetaR);
  w.Real(u"ThetaG", kShort, p.ThetaG);
  w.Real(u"ThetaB", kShort, p.ThetaB);
  w.Integer(u"Background", static_cast<int>(s.colour.Background));
  w.Real(u"OffsetR", kShort, p.OffsetR);
  w.Real(u"OffsetG", kShort, p.OffsetG);
  w.Real(u"OffsetB", kShort, p.OffsetB);
  w.Real(u"ColorPowR", kShort, p.ColorPowR);
  w.Real(u"ColorPowG", kShort, p.ColorPowG);
  w.Real(u"ColorPowB", kShort, p.ColorPowB);
  w.Real(u"ColorPowAll", kShort, p.ColorPowAll);
  w.Real(u"ContrastR", kShort, p.ContrastR);
  w.Real(u"ContrastG", kShort, p.ContrastG);
  w.Real(u"ContrastB", kShort, p.ContrastB);
  w.Real(u"BrightnessR", kShort, p.BrightnessR);
  w.Real(u"BrightnessG", kShort, p.BrightnessG);
  w.Real(u"BrightnessB", kShort, p.BrightnessB);
  w.Real(u"SplitSkip", kShort, p.SplitSkip);
  w.Integer(u"SplitAt", p.SplitAt);
  // Beyond the original format, so the picture comes back from its file: the
  // background shade a generated palette picks.
  w.Real(u"BackShading", kShort, s.colour.BackShading);

  const TextureSettings& t = s.texture;
  w.Line(u"[Texture]");
  w.Integer(u"Shape", t.Shape);
  w.Integer(u"Solids", t.Solids ? 1 : 0);
  w.Real(u"StrawLength", kShort, t.StrawLength);
  w.Real(u"SkinnyLo", kShort, t.SkinnyLo);
  w.Real(u"SkinnyHi", kShort, t.SkinnyHi);
  w.Integer(u"HalfShift", t.HalfShift ? 1 : 0);
  w.Integer(u"NumLights", t.NumLights);
  w.Real(u"ContrastLo", kShort, t.ContrastLo);
  w.Real(u"ContrastHi", kShort, t.ContrastHi);
  w.Real(u"ContrastPow", kShort, t.ContrastPow);
  w.Real(u"Shadow", kShort, t.Shadow);
  w.Real(u"Order", kShort, t.Order);
  w.Real(u"ShapeSize", kShort, t.ShapeSize);
  w.Real(u"FlatSize", kShort, t.FlatSize);
  w.Real(u"BumpOut", kShort, t.BumpOut);
  // Beyond the original format: the texture strength and the light's turn.
  w.Real(u"ContrastMax", kShort, t.ContrastMax);
  w.Real(u"RotateLight", kShort, t.RotateLight);
  w.Integer(u"3DLook", t.Look3D ? 1 : 0);
  w.Integer(u"3DLight", t.Light3D ? 1 : 0);
  w.Real(u"LightX", kShort, t.LightX);
  w.Real(u"LightY", kShort, t.LightY);
  return w.Take();
}

std::size_t WriteLocationText(const Settings& settings, const std::filesystem::path* file,
                              std::u16string* buffer) {
  std::u16string text = FormatLocationText(settings);
  const std::size_t length = text.size();
  if (file != nullptr) {
    std::string bytes;
    bytes.reserve(2 + 2 * length);
    bytes.push_back(static_cast<char>(0xFF));
    bytes.push_back(static_cast<char>(0xFE));
    for (char16_t c : text) {
      bytes.push_back(static_cast<char>(c & 0xFF));
      bytes.push_back(static_cast<char>(c >> 8));
    }
    ReplaceWholeFile(*file, bytes);
  }
  if (buffer != nullptr) *buffer = std::move(text);
  return length;
}

namespace {

enum class Section { None, Location, Options, Color, Texture };

void EnterSection(Settings& s, Section section) {
  switch (section) {
    case Section::Location:
      s.location.DDouble = 0;
      s.location.Function = 0;
      s.location.Julia = false;
      break;
    case Section::Color: {
      Palette& p = s.palette;
      p.DoHLS = 0;
      p.ColorPowR = p.ColorPowG = p.ColorPowB = p.ColorPowAll = 1.0;
      p.ContrastR = p.ContrastG = p.ContrastB = 1.0;
      p.BrightnessR = p.BrightnessG = p.BrightnessB = 0.5;
      break;
    }
    case Section::Texture: {
      TextureSettings& t = s.texture;
      t.StrawLength = 2.0f;
      t.Order = 0.5f;
      t.Texture = true;
      t.Shape = 1;
      t.NumLights = 1;
      t.Solids = false;
      t.Look3D = true;
      t.Light3D = false;
      t.HalfShift = false;
      t.LightX = -3.0;
      t.LightY = -4.5;
      t.Shadow = 0.5f;
      t.SkinnyLo = -0.8f;
      t.SkinnyHi = 4.5f;
      t.ContrastLo = 1.0f;
      t.ContrastHi = 0.85f;
      t.ContrastPow = 3.0f;
      t.ShapeSize = 1.0f;
      t.FlatSize = 0.1f;
      t.BumpOut = 0.85f;
      break;
    }
    case Section::Options:
    case Section::None:
      break;
  }
}

struct KeyedReal {
  std::u16string_view key;
  double* field;
};
struct KeyedSingle {
  std::u16string_view key;
  float* field;
};
struct KeyedInt {
  std::u16string_view key;
  int* field;
};
struct KeyedFlag {
  std::u16string_view key;
  bool* field;
};

template <typename Keyed, typename Value>
bool Assign(std::initializer_list<Keyed> keys, std::u16string_view key, Value value) {
  for (const Keyed& k : keys) {
    if (k.key == key) {
      *k.field = value;
      return true;
    }
  }
  return false;
}

struct ColorSectionState {
  bool textureSeen = false;
  int texture = 0;
  bool textureHeaderSeen = false;
};

std::u16string_view SubkeyOf(Section section) {
  switch (section) {
    case Section::Location:
      return kLocationKey;
    case Section::Options:
      return kOptionsKey;
    case Section::Color:
      return kColorKey;
    case Section::Texture:
      return kTextureKey;
    case Section::None:
      break;
  }
  return {};
}

// False when the value cannot be used for its setting (see UsableRange);
// the file's own zoom rule keeps any zoom drawable.
bool Usable(Section section, std::u16string_view key, double real, int integer) {
  if (section == Section::Location && key == u"Zoom") return true;
  const CatalogueEntry* entry = FindCatalogueEntry(SubkeyOf(section), key);
  if (entry == nullptr) return true;
  const double number = entry->kind == ValueKind::Real ? real : integer;
  return UsableValue(*entry, number).has_value();
}

// Returns false when the line's value was ignored.
bool ApplyLine(Settings& s, Section section, std::u16string_view key, std::u16string_view value,
               ColorSectionState& state) {
  const double real = DecimalToDouble(value);
  const int integer = DecimalToInt(value);
  if (!Usable(section, key, real, integer)) return false;
  FractalLocation& l = s.location;
  RenderSettings& r = s.render;
  Palette& p = s.palette;
  ColourSettings& c = s.colour;
  TextureSettings& t = s.texture;
  switch (section) {
    case Section::Location:
      if (Assign<KeyedReal>({{u"xJulia", &l.xJulia},
                             {u"yJulia", &l.yJulia},
                             {u"AValue", &l.AValue},
                             {u"BValue", &l.BValue},
                             {u"Rotate", &l.Rotate}},
                            key, real)) {
        return true;
      }
      if (key == u"Zoom") {
        l.Zoom = ClampZoom(1.0 / std::max(0.1, real));
      } else if (key == u"DDouble") {
        l.DDouble = 0;
      } else if (key == u"Function") {
        l.Function = integer;
      } else if (key == u"Limit") {
        l.Limit = integer;
      } else if (key == u"Julia") {
        l.Julia = integer != 0;
      }
      return true;
    case Section::Options:
      if (Assign<KeyedInt>({{u"IterationRange", &r.IterationRange},
                            {u"MaxIterations", &r.MaxIterations},
                            {u"AntialiasLevel", &r.AntialiasLevel}},
                           key, integer)) {
        return true;
      }
      if (key == u"AntialiasOn") r.AntialiasOn = integer != 0;
      if (key == u"BlackBlending") c.BlackBlending = real;
      return true;
    case Section::Color:
      if (Assign<KeyedReal>({{u"ColorR", &p.ColorR},
                             {u"ColorG", &p.ColorG},
                             {u"ColorB", &p.ColorB},
                             {u"ThetaR", &p.ThetaR},
                             {u"ThetaG", &p.ThetaG},
                             {u"ThetaB", &p.ThetaB},
                             {u"ContrastR", &p.ContrastR},
                             {u"ContrastG", &p.ContrastG},
                             {u"ContrastB", &p.ContrastB},
                             {u"BrightnessR", &p.BrightnessR},
                             {u"BrightnessG", &p.BrightnessG},
                             {u"BrightnessB", &p.BrightnessB},
                             {u"OffsetR", &p.OffsetR},
                             {u"OffsetG", &p.OffsetG},
                             {u"OffsetB", &p.OffsetB},
                             {u"ColorPowR", &p.ColorPowR},
                             {u"ColorPowG", &p.ColorPowG},
                             {u"ColorPowB", &p.ColorPowB},
                             {u"ColorPowAll", &p.ColorPowAll}},
                            key, real)) {
        return true;
      }
      if (Assign<KeyedInt>({{u"Smoothing", &r.Smoothing},
                            {u"NewSmoothing", &r.NewSmoothing},
                            {u"Enhance", &c.Enhance},
                            {u"DoHLS", &p.DoHLS}},
                           key, integer)) {
        return true;
      }
      if (key == u"Gamma") {
        p.SetGamma(real);  // marks the palette for rebuilding only if it changed
      } else if (key == u"Background") {
        c.Background = static_cast<std::uint32_t>(integer);
      } else if (key == u"AutoStretch") {
        c.AutoStretch = integer != 0;
      } else if (key == u"Texture") {
        state.textureSeen = true;
        state.texture = integer;
      } else if (key == u"BackShading") {
        c.BackShading = static_cast<float>(real);
      } else if (key == u"MainOffset") {
        p.MainOffset = p.OffsetR = p.OffsetG = p.OffsetB = real;
      } else if (key == u"SplitSkip") {
        p.SplitSkip = real;
      } else if (key == u"SplitAt") {
        p.SplitAt = integer;
      }
      return true;
    case Section::Texture:
      if (Assign<KeyedInt>({{u"Shape", &t.Shape}, {u"NumLights", &t.NumLights}}, key, integer)) {
        return true;
      }
      if (Assign<KeyedFlag>({{u"Solids", &t.Solids},
                             {u"HalfShift", &t.HalfShift},
                             {u"3DLook", &t.Look3D},
                             {u"3DLight", &t.Light3D}},
                            key, integer != 0)) {
        return true;
      }
      if (Assign<KeyedSingle>({{u"StrawLength", &t.StrawLength},
                               {u"Order", &t.Order},
                               {u"SkinnyLo", &t.SkinnyLo},
                               {u"SkinnyHi", &t.SkinnyHi},
                               {u"Shadow", &t.Shadow},
                               {u"ContrastLo", &t.ContrastLo},
                               {u"ContrastHi", &t.ContrastHi},
                               {u"ContrastPow", &t.ContrastPow},
                               {u"ShapeSize", &t.ShapeSize},
                               {u"FlatSize", &t.FlatSize},
                               {u"BumpOut", &t.BumpOut}},
                              key, static_cast<float>(real))) {
        return true;
      }
      if (key == u"ContrastMax") t.ContrastMax = static_cast<float>(real);
      if (key == u"RotateLight") t.RotateLight = real;
      if (key == u"LightX") t.LightX = static_cast<float>(real);
      if (key == u"LightY") t.LightY = static_cast<float>(real);
      return true;
    case Section::None:
      return true;
  }
  return true;
}

Section HeaderSection(std::u16string_view line) {
  if (line == u"[Location]") return Section::Location;
  if (line == u"[Options]") return Section::Options;
  if (line == u"[Color]") return Section::Color;
  if (line == u"[Texture]") return Section::Texture;
  return Section::None;
}

}  // namespace

namespace {

// Background into entry 0, the table rebuilt on its next use, the image
// coloured again.
void RebuildPalette(Settings& s, ColouringReset* colouring) {
  s.palette.SetBackground(s.colour.Background);
  s.palette.dirty = true;
  if (colouring != nullptr) colouring->ResetColouring();
}

}  // namespace

bool ReadLocationText(Settings& s, const std::filesystem::path* file,
                      const std::u16string_view* text, ColouringReset* colouring,
                      LocationTextNotes* notes) {
  std::u16string loaded;
  std::u16string_view source;
  if (text != nullptr) {
    source = *text;
  } else {
    std::optional<std::u16string> read;
    if (file != nullptr) read = ReadTextFile(*file, kTextFileLimit);
    if (!read) {
      RebuildPalette(s, colouring);
      return false;
    }
    loaded = std::move(*read);
    source = loaded;
  }
  source = source.substr(0, source.find(u'\0'));

  ColorSectionState state;
  Section section = Section::None;
  std::u16string line;
  std::size_t position = 0;
  while (position < source.size()) {
    position = ReadTextLine(source, position, line, 1024);
    if (!line.empty() && line.front() == u'[') {
      section = HeaderSection(line);
      if (section == Section::Texture) state.textureHeaderSeen = true;
      if (section == Section::Location && notes != nullptr) notes->locationSection = true;
      EnterSection(s, section);
      continue;
    }
    if (section == Section::None) continue;
    const std::size_t eq = line.find(u'=');
    if (eq == std::u16string::npos) continue;
    if (!ApplyLine(s, section, std::u16string_view(line).substr(0, eq),
                   std::u16string_view(line).substr(eq + 1), state) &&
        notes != nullptr) {
      notes->ignored.push_back(line);
    }
  }

  if (state.textureSeen && state.texture >= 0) {
    s.texture.Texture = state.texture != 0;
  } else {
    s.texture.Texture = state.textureHeaderSeen;
  }
  RebuildPalette(s, colouring);
  return true;
}

std::filesystem::path LocationFileFor(const std::filesystem::path& image) {
  std::filesystem::path name = image.filename();
  std::u16string text = name.u16string();
  const std::size_t dot = text.rfind(u'.');
  if (dot != std::u16string::npos) text.resize(dot);
  text += u".kiv";
  return image.parent_path() / std::filesystem::path(text);
}
