/*
 * Maps a dropped name to its location file by the text alone, without looking at the disk.
 */
#include "app/dropped_file.h"

#include <algorithm>

namespace {

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool EndsWithIgnoringCase(const std::u16string& name, std::u16string_view ending) {
  if (name.size() < ending.size()) return false;
  return std::equal(ending.begin(), ending.end(), name.end() - ending.size(),
                    [](char16_t a, char16_t b) { return Lower(a) == Lower(b); });
}

}  // namespace

std::optional<std::u16string> LocationFileForDrop(std::u16string name) {
  // The ending is judged after the cut, so a name whose extension lies past character 260 yields
  // nothing unless the cut text itself ends suitably.
  if (name.size() > kDropNameLimit) name.resize(kDropNameLimit);
  if (EndsWithIgnoringCase(name, u".bmp") || EndsWithIgnoringCase(name, u".jpg")) {
    name.replace(name.size() - 4, 4, u".kiv");
  }
  if (!EndsWithIgnoringCase(name, u".kiv")) return std::nullopt;
  return name;
}
