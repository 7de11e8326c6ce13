/*
 * Turns a settings tree into editable text and back. ParseSettingsText cuts the text into lines,
 * remembers the current section and hands each value line to ParseValue; what parses goes into the
 * tree through SetValue. FormatSettingsText walks the tree in folded key order and uses a readable
 * form where that keeps type and bytes exactly, and hex bytes otherwise. The two directions must
 * change together: whatever IsPlain lets through bare or AppendQuoted escapes has to be read back
 * unchanged.
 */
#include "persist/settings_text.h"

#include <cstdint>
#include <cstdio>

#include "persist/utf_text.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Carriage returns count as blanks at both ends, so files with CR LF line ends parse although
// lines are cut at LF alone.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (IsBlank(s.front()) || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses a quoted text at the start of s; on success s is left after the
// closing quote.
bool ParseQuoted(std::string_view& s, std::u16string& out) {
  // On failure s is left as it was, but out may hold part of the text, so callers must not use it.
  if (s.empty() || s.front() != '"') return false;
  std::size_t i = 1;
  std::string run;  // raw UTF-8 between escapes
  out.clear();
  auto flush = [&] {
    out += Utf8ToUtf16(run);
    run.clear();
  };
  while (i < s.size()) {
    const char c = s[i];
    if (c == '"') {
      flush();
      s.remove_prefix(i + 1);
      return true;
    }
    if (c != '\\') {
      run.push_back(c);
      ++i;
      continue;
    }
    if (i + 1 >= s.size()) return false;
    const char e = s[i + 1];
    if (e == '\\' || e == '"') {
      run.push_back(e);
      i += 2;
    } else if (e == 'u') {
      if (i + 6 > s.size()) return false;
      unsigned value = 0;
      for (std::size_t k = 0; k < 4; ++k) {
        const int d = HexDigit(s[i + 2 + k]);
        if (d < 0) return false;
        value = value * 16 + static_cast<unsigned>(d);
      }
      // Text collected before the escape has to go out first to keep the order. The unit is then
      // added raw, not through UTF-8, so half of a surrogate pair standing alone survives.
      flush();
      out.push_back(static_cast<char16_t>(value));
      i += 6;
    } else {
      return false;
    }
  }
  return false;  // no closing quote
}

bool ParseDecimal32(std::string_view s, std::uint32_t& value) {
  // Ten digits cannot overflow the 64-bit sum, so the range test after the loop is enough:
  // 4294967295 passes and 4294967296 is refused. An eleventh digit is refused even when the number
  // has leading zeros.
  if (s.empty() || s.size() > 10) return false;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v > 0xFFFFFFFFu) return false;
  value = static_cast<std::uint32_t>(v);
  return true;
}

bool ParseHexBytes(std::string_view s, std::vector<std::byte>& bytes) {
  bytes.clear();
  s = Trim(s);
  // No bytes at all is a valid value of length zero. Past this point a comma must be followed by
  // another pair, so "00," fails.
  if (s.empty()) return true;
  while (true) {
    s = Trim(s);
    if (s.size() < 2) return false;
    const int hi = HexDigit(s[0]);
    const int lo = HexDigit(s[1]);
    if (hi < 0 || lo < 0) return false;
    bytes.push_back(static_cast<std::byte>(hi * 16 + lo));
    s.remove_prefix(2);
    s = Trim(s);
    if (s.empty()) return true;
    if (s.front() != ',') return false;
    s.remove_prefix(1);
  }
}

// On false, type and bytes may already have been changed, so the caller must drop both.
bool ParseValue(std::string_view s, std::uint32_t& type, std::vector<std::byte>& bytes) {
  s = Trim(s);
  if (s.starts_with("dword:")) {
    std::uint32_t v;
    if (!ParseDecimal32(Trim(s.substr(6)), v)) return false;
    type = 4;
    bytes.resize(4);
    // Lowest byte first, whatever the machine's own order: 258 becomes 02 01 00 00.
    for (int k = 0; k < 4; ++k) bytes[k] = static_cast<std::byte>((v >> (8 * k)) & 0xFF);
    return true;
  }
  if (s.starts_with("\"")) {
    std::u16string text;
    if (!ParseQuoted(s, text) || !Trim(s).empty()) return false;
    type = 1;
    bytes.clear();
    for (char16_t c : text) {
      bytes.push_back(static_cast<std::byte>(c & 0xFF));
      bytes.push_back(static_cast<std::byte>(c >> 8));
    }
    bytes.push_back(std::byte{0});
    bytes.push_back(std::byte{0});
    return true;
  }
  if (s.starts_with("hex:")) {
    type = 3;
    return ParseHexBytes(s.substr(4), bytes);
  }
  if (s.starts_with("hex(")) {
    // In "hex(7):00" the ")" is at 5, so the type is the one character at 4 and the bytes start at
    // 7.
    const std::size_t close = s.find("):");
    if (close == std::string_view::npos) return false;
    if (!ParseDecimal32(s.substr(4, close - 4), type)) return false;
    return ParseHexBytes(s.substr(close + 2), bytes);
  }
  return false;
}

// A name or path can be written bare when the parser reads it back unchanged.
bool IsPlain(std::u16string_view text, bool header) {
  if (text.empty()) return header;
  if (text.front() == u' ' || text.back() == u' ' || text.front() == u'"' || text.front() == u';' ||
      text.front() == u'#' || text.front() == u'[') {
    return false;
  }
  for (char16_t c : text) {
    // A bare name ends at the first '=' and bare text is copied without escapes, so control
    // characters and anything outside ASCII must be quoted. The backslash may stay, because the
    // parser gives it no meaning in bare text.
    if (c < 0x20 || c > 0x7E || c == u'=' || c == u'"' || (header && c == u']')) return false;
  }
  return true;
}

void AppendQuoted(std::string& out, std::u16string_view text) {
  out.push_back('"');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                      text[i + 1] <= 0xDFFF;
    if (pair) {
      // In hex, the pair D83D DE00 gives 10000 + F400 + 200 = 1F600.
      AppendUtf8(out,
                 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (c == u'\\' || c == u'"') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF)) {
      // A line feed must be escaped because the parser cuts lines before it looks at quotes, and a
      // lone surrogate because UTF-8 has no form for it. Six characters and the terminator fit the
      // buffer.
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c));
      out += buffer;
    } else {
      AppendUtf8(out, c);
    }
  }
  out.push_back('"');
}

void AppendName(std::string& out, std::u16string_view text, bool header) {
  if (IsPlain(text, header)) {
    for (char16_t c : text) out.push_back(static_cast<char>(c));
  } else {
    AppendQuoted(out, text);
  }
}

void AppendHex(std::string& out, const std::vector<std::byte>& bytes) {
  char buffer[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buffer, sizeof buffer, i == 0 ? "%02x" : ",%02x",
                  static_cast<unsigned>(bytes[i]));
    out += buffer;
  }
}

// A REG_SZ whose bytes are a text and one terminator, nothing else.
bool PlainString(const std::vector<std::byte>& bytes, std::u16string& text) {
  if (bytes.size() < 2 || bytes.size() % 2 != 0) return false;
  text.clear();
  // The last unit is left out here and tested below: 41 00 00 00 gives "A", and 00 00 alone gives
  // the empty text.
  for (std::size_t i = 0; i + 2 < bytes.size(); i += 2) {
    const char16_t c = static_cast<char16_t>(static_cast<unsigned>(bytes[i]) |
                                             (static_cast<unsigned>(bytes[i + 1]) << 8));
    if (c == 0) return false;
    text.push_back(c);
  }
  return bytes[bytes.size() - 2] == std::byte{0} && bytes.back() == std::byte{0};
}

}  // namespace

SettingsTree ParseSettingsText(std::string_view text) {
  SettingsTree tree;
  bool inSection = false;
  std::u16string path;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    line = Trim(line);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      // Cleared before the header is parsed, because a failed ParseQuoted may leave path half
      // written and the lines below must not land there or in the section before.
      inSection = false;
      if (line.back() != ']' || line.size() < 2) continue;
      std::string_view inner = line.substr(1, line.size() - 2);
      if (inner.starts_with("\"")) {
        if (!ParseQuoted(inner, path) || !inner.empty()) continue;
      } else {
        path = Utf8ToUtf16(inner);
      }
      inSection = true;
      continue;
    }
    if (!inSection) continue;
    std::u16string name;
    std::string_view rest = line;
    if (rest.front() == '"') {
      if (!ParseQuoted(rest, name)) continue;
      rest = Trim(rest);
      if (rest.empty() || rest.front() != '=') continue;
      rest.remove_prefix(1);
    } else {
      const std::size_t eq = rest.find('=');
      if (eq == std::string_view::npos) continue;
      name = Utf8ToUtf16(Trim(rest.substr(0, eq)));
      rest.remove_prefix(eq + 1);
    }
    std::uint32_t type = 0;
    std::vector<std::byte> bytes;
    if (!ParseValue(rest, type, bytes)) continue;
    SetValue(tree, path, name, type, bytes);
  }
  return tree;
}

std::string FormatSettingsText(const SettingsTree& tree) {
  std::string out =
      "; Kiv Mandelbrot settings. Values: dword:<decimal>, \"<text>\", hex:<bytes>.\n";
  for (const auto& [folded, key] : tree.keys) {
    if (key.values.empty()) continue;
    out += '[';
    AppendName(out, key.path, true);
    out += "]\n";
    for (const auto& [foldedName, value] : key.values) {
      AppendName(out, value.name, false);
      out += '=';
      std::u16string text;
      // A value of type 4 with any other length falls through to the hex(4) form, since dword:
      // stands for exactly 4 bytes.
      if (value.type == 4 && value.bytes.size() == 4) {
        std::uint32_t v = 0;
        for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned>(value.bytes[k]);
        out += "dword:" + std::to_string(v);
      } else if (value.type == 1 && PlainString(value.bytes, text)) {
        AppendQuoted(out, text);
      } else if (value.type == 3) {
        out += "hex:";
        AppendHex(out, value.bytes);
      } else {
        out += "hex(" + std::to_string(value.type) + "):";
        AppendHex(out, value.bytes);
      }
      out += '\n';
    }
  }
  return out;
}
