#include "persist/decimal_text.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool IsCSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

}  // namespace

double DecimalToDouble(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  // No number is longer than a few hundred characters that matter, but a
  // decimal expansion of a denormal can legitimately run to ~770 digits;
  // copy what forms the candidate and let strtod decide the prefix.
  std::string narrow;
  narrow.reserve(64);
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == 0 || c > 0x7E) break;
    narrow.push_back(static_cast<char>(c));
    if (narrow.size() >= 4096) break;
  }
  return std::strtod(narrow.c_str(), nullptr);
}

int DecimalToInt(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  long long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (text[i] - u'0');
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

std::u16string PrintfText(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  std::u16string text;
  if (n <= 0) return text;
  const std::size_t length = static_cast<std::size_t>(n) < sizeof buffer ? n : sizeof buffer - 1;
  text.reserve(length);
  for (std::size_t i = 0; i < length; ++i) text.push_back(static_cast<unsigned char>(buffer[i]));
  return text;
}
