/*
 * Hands rows and path to WriteBmpFile and drops the location text.
 */
#include "bmp_encoder.h"

bool BmpEncoder::Write(const BottomUpRows& rows, const std::filesystem::path& path,
                       std::string_view /*locationText*/) {
  return WriteBmpFile(rows, path);
}
