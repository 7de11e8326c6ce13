#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Settings live in a tree of keys holding typed values, laid out like the
// current user's registry hive below the product key. Every operation opens
// and closes what it needs, so the store keeps no state between calls and
// may be used from any thread.
//
// Text is UTF-16 (char16_t) on every platform, so a stored string has the
// same bytes whichever backend keeps it.

inline constexpr std::u16string_view kProductKey = u"Software\\Brindlewick\\Kiv Mandelbrot";

// The registry's own type numbers; the file backend keeps the same ones.
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;

// Kinds a writer asks for. Any other number writes nothing.
enum StoreKind : int {
  kKindString = 1,    // REG_SZ; length = (characters + 1) x 2, the terminator included
  kKindDword = 2,     // REG_DWORD, 4 bytes
  kKindBinary = 3,    // REG_BINARY of the length given
  kKindBinary16 = 4,  // REG_BINARY of exactly 16 bytes
};

// Kind codes that ReadRegValue returns.
enum ReadKind : int {
  kReadNone = 0,  // missing, too large, unreadable, or of another registry type
  kReadString = 1,
  kReadDword = 2,
  kReadBinary = 3,
};

// Where a read looks. A subkey path beginning with "@" names a key under the
// classes root instead of the product key (read side only).
struct ReadPath {
  bool classesRoot = false;
  std::u16string relative;  // below the product key, or below the classes root
};
// A subkey path of one character (or none) means the product key itself; the
// "@" form keeps at most 255 characters after the "@".
ReadPath FormReadPath(std::u16string_view subkey);
// The full path below the current user's hive for a read of the product tree.
std::u16string JoinKeyPath(std::u16string_view parent, std::u16string_view child);

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  // Writes one value. data points at the NUL-terminated UTF-16 text for the
  // string kind (length is then ignored), at 4 bytes for a DWORD, at length
  // bytes for binary, at 16 bytes for binary-16. True when it was written.
  bool WriteRegValue(std::u16string_view subkey, std::u16string_view name, const void* data,
                     int kind, std::uint32_t length);

  // Reads one value into buffer. byteCount is the buffer's size on entry and
  // the stored length on success. When the key cannot be opened the result is
  // 0 and byteCount is left alone; when the value is missing or larger than
  // the buffer the result is 0 and byteCount becomes 0. A failed read never
  // touches the buffer.
  int ReadRegValue(std::u16string_view subkey, std::u16string_view name, void* buffer,
                   std::uint32_t& byteCount);

  // Many writes in a row (the save at exit) may be grouped so a backend that
  // rewrites a whole file does it once, all or nothing. Nesting is allowed;
  // reads inside a group see the group's writes.
  virtual void BeginBatch() {}
  virtual void EndBatch() {}

 protected:
  enum class Lookup { NoKey, NoValue, Found };
  struct StoredValue {
    std::uint32_t type = 0;
    std::vector<std::byte> bytes;
  };
  // Fetches a value whose stored length is at most maxBytes; a larger one is
  // reported as NoValue.
  virtual Lookup GetValue(const ReadPath& path, std::u16string_view name, std::size_t maxBytes,
                          StoredValue& out) = 0;
  // Creates the product key and the subkey below it as needed, then sets the value.
  virtual bool PutValue(std::u16string_view subkey, std::u16string_view name, std::uint32_t type,
                        std::span<const std::byte> bytes) = 0;
};

// Groups the writes of one scope into one batch.
class SettingsBatch {
 public:
  explicit SettingsBatch(SettingsStore& store) : store_(store) { store_.BeginBatch(); }
  ~SettingsBatch() { store_.EndBatch(); }
  SettingsBatch(const SettingsBatch&) = delete;
  SettingsBatch& operator=(const SettingsBatch&) = delete;

 private:
  SettingsStore& store_;
};

bool WriteRegDword(SettingsStore& store, std::u16string_view subkey, std::u16string_view name,
                   std::uint32_t value);
// The value printed with "%.18g", so every double reads back unchanged. A
// NaN is not written (false).
bool WriteRegDouble(SettingsStore& store, std::u16string_view subkey, std::u16string_view name,
                    double value);
// Text up to its first NUL, stored with a terminator.
bool WriteRegString(SettingsStore& store, std::u16string_view subkey, std::u16string_view name,
                    std::u16string_view text);

// Reads into a 6-byte buffer that starts as the default's four bytes and two
// zeros, and returns its first four bytes whatever the outcome: a REG_DWORD
// gives its value, a value of another type of at most 6 bytes overlays its
// bytes on the default, anything missing or longer gives the default.
std::uint32_t ReadRegDword(SettingsStore& store, std::u16string_view subkey,
                           std::u16string_view name, std::uint32_t fallback);

// Reads a REG_SZ of at most 128 bytes and converts it as strtod does: white
// space skipped, the longest numeric prefix used, 0.0 when there is none.
// Missing, another type, longer, or text of 64 or more characters (up to the
// first NUL or the stored end) gives the fallback.
double ReadRegDouble(SettingsStore& store, std::u16string_view subkey, std::u16string_view name,
                     double fallback);

// Reads a REG_SZ of at most maxChars characters (plus terminator). An
// unterminated stored text ends at its stored length; anything else gives
// the fallback.
std::u16string ReadRegString(SettingsStore& store, std::u16string_view subkey,
                             std::u16string_view name, std::size_t maxChars,
                             std::u16string_view fallback);
