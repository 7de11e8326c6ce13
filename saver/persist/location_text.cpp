#include "persist/location_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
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

enum class Section { None, Location, Options, Color, Texture };

// How a line's value is printed.
enum class Printed {
  Wide,         // %20.18g
  Short,        // %10.8g
  Plain,        // %g
  Integer,      // %d (unsigned values as their signed 32-bit pattern)
  InverseWide,  // 1 / value, %20.18g: the file keeps the magnification
  Never,        // not written; the name only has a section default
};

// How a line's value is taken in, beyond the catalogue's field and range.
enum class Taken {
  Field,          // into the catalogue row's field
  SinglePrecise,  // into the field, through single precision as older files meant
  InverseZoom,    // the magnification: Zoom = ClampZoom(1 / max(0.1, m))
  Gamma,          // through SetGamma, which marks the palette only if it changed
  AllOffsets,     // MainOffset sets the three channel offsets with it
  TextureFlag,    // decided after the whole text (see ReadLocationText)
  Ignored,        // read and dropped: the section default stands
};

constexpr double kNoDefault = std::numeric_limits<double>::quiet_NaN();

// The file's own rules, in the order the writer puts the lines (stored files
// and the byte-exact tests rely on it). Names and fields come from the
// settings catalogue. A section header sets the listed defaults first: older
// writers left those names out and meant these values.
struct FileLine {
  Section section;
  std::u16string_view name;
  Printed printed;
  Taken taken = Taken::Field;
  double sectionDefault = kNoDefault;
};

// clang-format off
constexpr FileLine kFileLines[] = {
    {Section::Location, u"AValue", Printed::Wide},
    {Section::Location, u"BValue", Printed::Wide},
    {Section::Location, u"Zoom", Printed::InverseWide, Taken::InverseZoom},
    {Section::Location, u"Rotate", Printed::Plain},
    {Section::Location, u"Limit", Printed::Integer},
    {Section::Location, u"xJulia", Printed::Wide},
    {Section::Location, u"yJulia", Printed::Wide},
    {Section::Location, u"Function", Printed::Integer, Taken::Field, 0},
    {Section::Location, u"Julia", Printed::Integer, Taken::Field, 0},
    {Section::Location, u"DDouble", Printed::Never, Taken::Ignored, 0},

    {Section::Options, u"AntialiasLevel", Printed::Integer},
    {Section::Options, u"AntialiasOn", Printed::Integer},
    {Section::Options, u"BlackBlending", Printed::Short},
    {Section::Options, u"IterationRange", Printed::Integer},
    {Section::Options, u"MaxIterations", Printed::Integer},

    {Section::Color, u"Gamma", Printed::Short, Taken::Gamma},
    {Section::Color, u"AutoStretch", Printed::Integer},
    {Section::Color, u"Smoothing", Printed::Integer},
    {Section::Color, u"NewSmoothing", Printed::Integer},
    {Section::Color, u"Enhance", Printed::Integer},
    {Section::Color, u"MainOffset", Printed::Short, Taken::AllOffsets},
    {Section::Color, u"DoHLS", Printed::Integer, Taken::Field, 0},
    {Section::Color, u"Texture", Printed::Integer, Taken::TextureFlag},
    {Section::Color, u"ColorR", Printed::Short},
    {Section::Color, u"ColorG", Printed::Short},
    {Section::Color, u"ColorB", Printed::Short},
    {Section::Color, u"ThetaR", Printed::Short},
    {Section::Color, u"ThetaG", Printed::Short},
    {Section::Color, u"ThetaB", Printed::Short},
    {Section::Color, u"Background", Printed::Integer},
    {Section::Color, u"OffsetR", Printed::Short},
    {Section::Color, u"OffsetG", Printed::Short},
    {Section::Color, u"OffsetB", Printed::Short},
    {Section::Color, u"ColorPowR", Printed::Short, Taken::Field, 1.0},
    {Section::Color, u"ColorPowG", Printed::Short, Taken::Field, 1.0},
    {Section::Color, u"ColorPowB", Printed::Short, Taken::Field, 1.0},
    {Section::Color, u"ColorPowAll", Printed::Short, Taken::Field, 1.0},
    {Section::Color, u"ContrastR", Printed::Short, Taken::Field, 1.0},
    {Section::Color, u"ContrastG", Printed::Short, Taken::Field, 1.0},
    {Section::Color, u"ContrastB", Printed::Short, Taken::Field, 1.0},
    {Section::Color, u"BrightnessR", Printed::Short, Taken::Field, 0.5},
    {Section::Color, u"BrightnessG", Printed::Short, Taken::Field, 0.5},
    {Section::Color, u"BrightnessB", Printed::Short, Taken::Field, 0.5},
    {Section::Color, u"SplitSkip", Printed::Short},
    {Section::Color, u"SplitAt", Printed::Integer},
    // Beyond the original format, so the picture comes back from its file:
    // the background shade a generated palette picks.
    {Section::Color, u"BackShading", Printed::Short},

    {Section::Texture, u"Shape", Printed::Integer, Taken::Field, 1},
    {Section::Texture, u"Solids", Printed::Integer, Taken::Field, 0},
    {Section::Texture, u"StrawLength", Printed::Short, Taken::Field, 2.0},
    {Section::Texture, u"SkinnyLo", Printed::Short, Taken::Field, -0.8},
    {Section::Texture, u"SkinnyHi", Printed::Short, Taken::Field, 4.5},
    {Section::Texture, u"HalfShift", Printed::Integer, Taken::Field, 0},
    {Section::Texture, u"NumLights", Printed::Integer, Taken::Field, 1},
    {Section::Texture, u"ContrastLo", Printed::Short, Taken::Field, 1.0},
    {Section::Texture, u"ContrastHi", Printed::Short, Taken::Field, 0.85},
    {Section::Texture, u"ContrastPow", Printed::Short, Taken::Field, 3.0},
    {Section::Texture, u"Shadow", Printed::Short, Taken::Field, 0.5},
    {Section::Texture, u"Order", Printed::Short, Taken::Field, 0.5},
    {Section::Texture, u"ShapeSize", Printed::Short, Taken::Field, 1.0},
    {Section::Texture, u"FlatSize", Printed::Short, Taken::Field, 0.1},
    {Section::Texture, u"BumpOut", Printed::Short, Taken::Field, 0.85},
    // Beyond the original format: the texture strength and the light's turn.
    {Section::Texture, u"ContrastMax", Printed::Short},
    {Section::Texture, u"RotateLight", Printed::Short},
    {Section::Texture, u"3DLook", Printed::Integer, Taken::Field, 1},
    {Section::Texture, u"3DLight", Printed::Integer, Taken::Field, 0},
    {Section::Texture, u"LightX", Printed::Short, Taken::SinglePrecise, -3.0},
    {Section::Texture, u"LightY", Printed::Short, Taken::SinglePrecise, -4.5},
};
// clang-format on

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

std::u16string_view HeaderOf(Section section) {
  switch (section) {
    case Section::Location:
      return u"[Location]";
    case Section::Options:
      return u"[Options]";
    case Section::Color:
      return u"[Color]";
    case Section::Texture:
      return u"[Texture]";
    case Section::None:
      break;
  }
  return {};
}

// Every line of the table names a catalogue row; the test of the table
// checks it, so a missing row here is a programming error caught there.
const CatalogueEntry& EntryOf(const FileLine& line) {
  static const CatalogueEntry kNone{};
  const CatalogueEntry* entry = FindCatalogueEntry(SubkeyOf(line.section), line.name);
  return entry != nullptr ? *entry : kNone;
}

const FileLine* FindFileLine(Section section, std::u16string_view name) {
  for (const FileLine& line : kFileLines) {
    if (line.section == section && line.name == name) return &line;
  }
  return nullptr;
}

std::u16string AsciiText(std::string_view text) { return std::u16string(text.begin(), text.end()); }

// The centre's digits close the location section of a deep view; older
// readers pass over names they do not know. A zoom below double's range
// follows as DeepZoom, the magnification with its whole exponent; the Zoom
// line above it then holds the deepest zoom double keeps, which readers
// without the DeepZoom line draw (or clamp) instead.
void WriteDeepCentre(LocationTextWriter& w, const DeepLocation& deep) {
  w.Line(u"CentreRe=" + AsciiText(deep.centreRe));
  w.Line(u"CentreIm=" + AsciiText(deep.centreIm));
  if (deep.zoomExponent != 0) w.Line(u"DeepZoom=" + AsciiText(DeepMagnificationText(deep)));
}

// The zoom a deep view's Zoom line files.
double FiledDeepZoom(const DeepLocation& deep) {
  return deep.zoomExponent != 0 ? kMinDeepZoom : deep.zoom;
}

}  // namespace

std::u16string FormatLocationText(const Settings& s) {
  LocationTextWriter w;
  Section section = Section::None;
  const bool deep = s.deep.Active() && s.deep.ordinary == s.location;
  for (const FileLine& line : kFileLines) {
    if (line.printed == Printed::Never) continue;
    if (line.section != section) {
      if (section == Section::Location && deep) WriteDeepCentre(w, s.deep);
      section = line.section;
      w.Line(HeaderOf(section));
    }
    // The palette's own gamma, which edits move; the catalogue's row is the
    // stored setting the palette starts from.
    const double value =
        line.taken == Taken::Gamma ? s.palette.Gamma : CatalogueNumber(EntryOf(line), s);
    switch (line.printed) {
      case Printed::Wide:
        w.Real(line.name, "%20.18g", value);
        break;
      case Printed::Short:
        w.Real(line.name, "%10.8g", value);
        break;
      case Printed::Plain:
        w.Real(line.name, "%g", value);
        break;
      case Printed::Integer:
        w.Integer(line.name, static_cast<int>(static_cast<std::int64_t>(value)));
        break;
      case Printed::InverseWide:
        // A deep view files its own zoom; older readers clamp it.
        w.Real(line.name, "%20.18g", 1.0 / (deep ? FiledDeepZoom(s.deep) : value));
        break;
      case Printed::Never:
        break;
    }
  }
  return w.Take();
}

std::size_t WriteLocationText(const Settings& settings, const std::filesystem::path* file,
                              std::u16string* buffer) {
  std::u16string text = FormatLocationText(settings);
  const std::size_t length = text.size();
  if (file != nullptr) ReplaceWholeFile(*file, LocationFileBytes(text));
  if (buffer != nullptr) *buffer = std::move(text);
  return length;
}

std::string LocationFileBytes(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(2 + 2 * text.size());
  bytes.push_back(static_cast<char>(0xFF));
  bytes.push_back(static_cast<char>(0xFE));
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

bool SaveLocationFile(const Settings& settings, const std::filesystem::path& file) {
  return ReplaceWholeFile(file, LocationFileBytes(FormatLocationText(settings)));
}

namespace {

void EnterSection(Settings& s, Section section) {
  for (const FileLine& line : kFileLines) {
    if (line.section != section || std::isnan(line.sectionDefault)) continue;
    const double value = line.sectionDefault;
    SetCatalogueNumber(EntryOf(line), s, value, static_cast<std::int32_t>(value),
                       EntryOf(line).kind != ValueKind::Real);
  }
}

struct ColorSectionState {
  bool textureSeen = false;
  int texture = 0;
  bool textureHeaderSeen = false;
};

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
  const FileLine* line = FindFileLine(section, key);
  if (line == nullptr) return true;  // not a name this file keeps
  const CatalogueEntry& entry = EntryOf(*line);
  const bool useInteger = entry.kind != ValueKind::Real;
  switch (line->taken) {
    case Taken::Field:
      SetCatalogueNumber(entry, s, real, integer, useInteger);
      break;
    case Taken::SinglePrecise:
      SetCatalogueNumber(entry, s, static_cast<float>(real), integer, useInteger);
      break;
    case Taken::InverseZoom:
      s.location.Zoom = ClampZoom(1.0 / std::max(0.1, real));
      break;
    case Taken::Gamma:
      s.palette.SetGamma(real);
      break;
    case Taken::AllOffsets: {
      Palette& p = s.palette;
      p.MainOffset = p.OffsetR = p.OffsetG = p.OffsetB = real;
      break;
    }
    case Taken::TextureFlag:
      state.textureSeen = true;
      state.texture = integer;
      break;
    case Taken::Ignored:
      break;
  }
  return true;
}

// The deep view's lines, gathered over the text and kept only whole.
struct DeepLines {
  DeepLocation deep;
  bool locationSeen = false;
  // A DeepZoom line: it outranks the Zoom line wherever it stands.
  bool deepZoomSeen = false;
  double deepZoom = 0.0;
  int deepZoomExponent = 0;
};

// The ASCII text of a deep line's value; false for a longer or other text.
bool DeepText(std::u16string_view value, std::string& text) {
  if (value.size() > kDeepDigitsLimit) return false;
  text.clear();
  for (char16_t c : value) {
    if (c > 0x7F) return false;
    text.push_back(static_cast<char>(c));
  }
  return true;
}

// CentreRe, CentreIm and DeepZoom, or the deep zoom beside the ordinary Zoom
// rule. Returns false when a deep line's value was ignored; other keys pass.
bool TakeDeepLine(DeepLines& lines, std::u16string_view key, std::u16string_view value) {
  if (key == u"DeepZoom") {
    std::string text;
    double zoom = 0.0;
    int exponent = 0;
    if (!DeepText(value, text) || !ReadDeepMagnification(text, zoom, exponent)) return false;
    lines.deepZoomSeen = true;
    lines.deepZoom = zoom;
    lines.deepZoomExponent = exponent;
    return true;
  }
  std::string* centre = key == u"CentreRe"   ? &lines.deep.centreRe
                        : key == u"CentreIm" ? &lines.deep.centreIm
                                             : nullptr;
  if (centre == nullptr) {
    if (key == u"Zoom") {
      const double magnification = DecimalToDouble(value);
      const double zoom = 1.0 / magnification;
      lines.deep.zoom =
          std::isfinite(magnification) && zoom < kMinZoom && zoom >= kMinDeepZoom ? zoom : 0.0;
    }
    return true;
  }
  std::string text;
  if (!DeepText(value, text) || !IsDeepDecimal(text)) return false;
  *centre = std::move(text);
  return true;
}

Section HeaderSection(std::u16string_view line) {
  for (Section section : {Section::Location, Section::Options, Section::Color, Section::Texture}) {
    if (line == HeaderOf(section)) return section;
  }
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
  DeepLines deepLines;
  Section section = Section::None;
  std::u16string line;
  std::size_t position = 0;
  while (position < source.size()) {
    position = ReadTextLine(source, position, line, 1024);
    if (!line.empty() && line.front() == u'[') {
      section = HeaderSection(line);
      if (section == Section::Texture) state.textureHeaderSeen = true;
      if (section == Section::Location) {
        if (notes != nullptr) notes->locationSection = true;
        deepLines = DeepLines{};
        deepLines.locationSeen = true;
      }
      EnterSection(s, section);
      continue;
    }
    if (section == Section::None) continue;
    const std::size_t eq = line.find(u'=');
    if (eq == std::u16string::npos) continue;
    const std::u16string_view key = std::u16string_view(line).substr(0, eq);
    const std::u16string_view value = std::u16string_view(line).substr(eq + 1);
    if (section == Section::Location && !TakeDeepLine(deepLines, key, value)) {
      if (notes != nullptr) notes->ignored.push_back(line);
      continue;
    }
    if (!ApplyLine(s, section, key, value, state) && notes != nullptr) {
      notes->ignored.push_back(line);
    }
    if (notes != nullptr && section == Section::Location && key == u"Zoom") {
      // The last Zoom line is the one that counts.
      const double asked = 1.0 / DecimalToDouble(value);
      const bool moved = !(asked == s.location.Zoom);
      notes->zoomLine = moved ? line : std::u16string();
      notes->zoomAsked = moved ? asked : 0.0;
    }
  }

  if (deepLines.locationSeen) {
    if (deepLines.deepZoomSeen) {
      deepLines.deep.zoom = deepLines.deepZoom;
      deepLines.deep.zoomExponent = deepLines.deepZoomExponent;
    }
    s.deep = deepLines.deep.Active() ? deepLines.deep : DeepLocation{};
    s.deep.ordinary = s.location;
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
