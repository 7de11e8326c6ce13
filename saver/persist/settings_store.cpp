/*
 * Turns typed settings into the type number and raw bytes that a backend keeps, and back again.
 * The Write functions encode a number or text and pass it to WriteRegValue, which works out type
 * and length and hands them to the backend's PutValue. The Read functions offer a fixed-size
 * buffer to ReadRegValue, which fetches through GetValue, and they turn what arrives into a value
 * or fall back to the caller's default.
 */
#include "persist/settings_store.h"

#include <array>
#include <cmath>
#include <cstring>

#include "persist/decimal_text.h"

ReadPath FormReadPath(std::u16string_view subkey) {
  ReadPath path;
  // This test comes before the one-character rule, so "@" alone gives the classes root itself with
  // an empty relative path.
  if (!subkey.empty() && subkey.front() == u'@') {
    path.classesRoot = true;
    path.relative = std::u16string(subkey.substr(1, 255));
    return path;
  }
  if (subkey.size() > 1) path.relative = std::u16string(subkey);
  return path;
}

std::u16string JoinKeyPath(std::u16string_view parent, std::u16string_view child) {
  std::u16string path(parent);
  // The separator goes in only between two non-empty parts: an empty child gives the parent
  // unchanged, and an empty parent gives the child without a leading backslash.
  if (!child.empty()) {
    if (!path.empty()) path += u'\\';
    path += child;
  }
  return path;
}

bool SettingsStore::WriteRegValue(std::u16string_view subkey, std::u16string_view name,
                                  const void* data, int kind, std::uint32_t length) {
  std::uint32_t type = 0;
  std::size_t bytes = 0;
  switch (kind) {
    case kKindString: {
      if (data == nullptr) return false;
      const char16_t* text = static_cast<const char16_t*>(data);
      std::size_t n = 0;
      while (text[n] != 0) ++n;
      type = kRegSz;
      // The terminator is counted in the stored length, so "abc" takes (3 + 1) x 2 = 8 bytes.
      bytes = (n + 1) * sizeof(char16_t);
      break;
    }
    case kKindDword:
      type = kRegDword;
      bytes = 4;
      break;
    case kKindBinary:
      type = kRegBinary;
      bytes = length;
      break;
    case kKindBinary16:
      type = kRegBinary;
      bytes = 16;
      break;
    default:
      return false;
  }
  // Null data passes only for a binary value of length 0; for the fixed sizes it would make a span
  // over 4 or 16 bytes that do not exist.
  if (data == nullptr && bytes != 0) return false;
  return PutValue(subkey, name, type,
                  std::span<const std::byte>(static_cast<const std::byte*>(data), bytes));
}

int SettingsStore::ReadRegValue(std::u16string_view subkey, std::u16string_view name, void* buffer,
                                std::uint32_t& byteCount) {
  StoredValue value;
  const Lookup found = GetValue(FormReadPath(subkey), name, byteCount, value);
  if (found == Lookup::NoKey) return kReadNone;
  // The size is compared again here so that the memcpy below stays within the buffer whatever
  // length the backend hands back. A null buffer is accepted only for a value without bytes.
  if (found == Lookup::NoValue || value.bytes.size() > byteCount ||
      (buffer == nullptr && !value.bytes.empty())) {
    byteCount = 0;
    return kReadNone;
  }
  if (!value.bytes.empty()) std::memcpy(buffer, value.bytes.data(), value.bytes.size());
  byteCount = static_cast<std::uint32_t>(value.bytes.size());
  switch (value.type) {
    case kRegSz:
      return kReadString;
    case kRegDword:
      return kReadDword;
    case kRegBinary:
      return kReadBinary;
    default:
      return kReadNone;
  }
}

bool WriteRegDword(SettingsStore& store, std::u16string_view subkey, std::u16string_view name,
                   std::uint32_t value) {
  return store.WriteRegValue(subkey, name, &value, kKindDword, 4);
}

bool WriteRegDouble(SettingsStore& store, std::u16string_view subkey, std::u16string_view name,
                    double value) {
  // A NaN would be read back as a number by nobody; the stored value stays.
  if (std::isnan(value)) return false;
  // The longest finite results, such as -2.22507385850720138e-308, have 25 characters, well under
  // the 64 at which ReadRegDouble gives up.
  std::u16string text = PrintfText("%.18g", value);
  if (text.size() > 127) text.resize(127);
  return store.WriteRegValue(subkey, name, text.c_str(), kKindString, 0);
}

bool WriteRegString(SettingsStore& store, std::u16string_view subkey, std::u16string_view name,
                    std::u16string_view text) {
  // A view need not end in a NUL, but WriteRegValue finds the length by scanning for one, so the
  // text is copied into a string that has it.
  const std::u16string terminated(text);
  return store.WriteRegValue(subkey, name, terminated.c_str(), kKindString, 0);
}

std::uint32_t ReadRegDword(SettingsStore& store, std::u16string_view subkey,
                           std::u16string_view name, std::uint32_t fallback) {
  std::array<unsigned char, 6> buffer{};
  std::memcpy(buffer.data(), &fallback, 4);
  std::uint32_t size = static_cast<std::uint32_t>(buffer.size());
  // The returned kind is ignored on purpose of the overlay: the REG_SZ "1" is stored as the bytes
  // 31 00 00 00, so on a little-endian machine it reads as 49, not 1.
  store.ReadRegValue(subkey, name, buffer.data(), size);
  std::uint32_t value;
  std::memcpy(&value, buffer.data(), 4);
  return value;
}

namespace {

// The text of a stored REG_SZ: up to its first NUL or its stored end.
std::u16string StoredText(const unsigned char* bytes, std::uint32_t size) {
  std::u16string text;
  // Two bytes make one unit, low byte first whatever the host's order. An odd last byte is
  // dropped: 5 stored bytes give at most 2 units.
  for (std::uint32_t i = 0; i + 1 < size; i += 2) {
    const char16_t c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

}  // namespace

double ReadRegDouble(SettingsStore& store, std::u16string_view subkey, std::u16string_view name,
                     double fallback) {
  std::array<unsigned char, 128> buffer{};
  std::uint32_t size = static_cast<std::uint32_t>(buffer.size());
  if (store.ReadRegValue(subkey, name, buffer.data(), size) != kReadString) return fallback;
  // ReadRegValue has changed size from the buffer's capacity to the stored length, so only stored
  // bytes are decoded.
  const std::u16string text = StoredText(buffer.data(), size);
  // A text that fills the buffer without a terminator counts as too long.
  if (text.size() >= 64) return fallback;
  return DecimalToDouble(text);
}

std::u16string ReadRegString(SettingsStore& store, std::u16string_view subkey,
                             std::u16string_view name, std::size_t maxChars,
                             std::u16string_view fallback) {
  std::vector<unsigned char> buffer((maxChars + 1) * 2);
  std::uint32_t size = static_cast<std::uint32_t>(buffer.size());
  if (store.ReadRegValue(subkey, name, buffer.data(), size) != kReadString) {
    return std::u16string(fallback);
  }
  std::u16string text = StoredText(buffer.data(), size);
  // The buffer has room for maxChars + 1 units, so an unterminated text can be one too long. With
  // maxChars 3, "abcd" without a terminator fills the 8 bytes and is cut to "abc"; with one it
  // needs 10 bytes and gives the fallback.
  if (text.size() > maxChars) text.resize(maxChars);
  return text;
}
