#include "persist/whole_file.h"

#include <fstream>
#include <system_error>

FileRead ReadWholeFile(const std::filesystem::path& path, std::size_t limit, std::string& bytes) {
  bytes.clear();
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) return FileRead::Missing;
  if (error || status.type() != std::filesystem::file_type::regular) return FileRead::Unreadable;
  const auto size = std::filesystem::file_size(path, error);
  if (error) return FileRead::Unreadable;
  if (size >= limit) return FileRead::TooLarge;
  std::ifstream in(path, std::ios::binary);
  if (!in) return FileRead::Unreadable;
  bytes.resize(static_cast<std::size_t>(size));
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  // The file may have grown since its size was taken; what was read stays
  // within the limit because the read was sized before it.
  if (in.bad()) return FileRead::Unreadable;
  return FileRead::Ok;
}
