/*
 * Reads small text files into UTF-16 and hands them out line by line. ReadTextFile gives no text
 * unless the whole file was read; a caller then passes each position ReadTextLine returns into the
 * next call until it equals the length of the text.
 */
#include "persist/text_file.h"

#include "persist/utf_text.h"
#include "persist/whole_file.h"

std::optional<std::u16string> ReadTextFile(const std::filesystem::path& path, std::size_t limit) {
  if (limit == 0) limit = kTextFileLimit;
  std::string bytes;
  if (ReadWholeFile(path, limit, bytes) != FileRead::Ok) return std::nullopt;
  return DecodeTextBytes(bytes);
}

std::u16string DecodeTextBytes(std::string_view bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    std::u16string text;
    text.reserve(bytes.size() / 2);
    // Low byte first, so 41 00 gives "A". The casts keep bytes from 80 up from turning negative
    // where char is signed.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return text;
  }
  // The mark many editors put before UTF-8 text is not part of the text.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return Utf8ToUtf16(bytes);
}

std::size_t ReadTextLine(std::u16string_view text, std::size_t position, std::u16string& line,
                         std::size_t bufferChars) {
  line.clear();
  if (position >= text.size()) return position;
  // A buffer of one character still takes one, so every call makes progress.
  const std::size_t room = bufferChars > 1 ? bufferChars - 1 : 1;
  // With a buffer of 4, "abcdef" comes out as "abc" and then "def".
  while (position < text.size() && line.size() < room && text[position] != u'\r' &&
         text[position] != u'\n') {
    line.push_back(text[position++]);
  }
  while (position < text.size() && (text[position] == u'\r' || text[position] == u'\n')) {
    ++position;
  }
  return position;
}
