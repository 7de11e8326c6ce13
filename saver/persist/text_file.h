#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::size_t kTextFileLimit = 65536;

// Reads a whole small file as text. A file of limit bytes or more (limit 0
// means 65536) is refused. A file beginning with FF FE is UTF-16 little-endian
// after those two bytes (an odd last byte is dropped); any other file is UTF-8,
// after the UTF-8 byte-order mark EF BB BF when it begins with one.
std::optional<std::u16string> ReadTextFile(const std::filesystem::path& path,
                                           std::size_t limit = 0);

// The text of a file's bytes, decoded as ReadTextFile does.
std::u16string DecodeTextBytes(std::string_view bytes);

// Copies the line starting at position into line: up to a CR, an LF or the
// end of the text, or until bufferChars - 1 characters (a longer line is
// split there and its rest is the next line). Then skips every CR and LF that
// follows, so empty lines never reach the caller. Returns the position of
// the next line; at the end of the text, position itself.
std::size_t ReadTextLine(std::u16string_view text, std::size_t position, std::u16string& line,
                         std::size_t bufferChars);
