/*
 * Writes a byte span to a file in binary mode, replacing old content.
 */
#include "byte_file.h"

#include <fstream>

bool WriteByteFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a late write error still reaches the result.
  out.close();
  return static_cast<bool>(out);
}
