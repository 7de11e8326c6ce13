#include "engine/deep_location.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool IsDeepDecimal(std::string_view text) {
  if (text.empty() || text.size() > kDeepDigitsLimit) return false;
  std::size_t i = 0;
  if (text[i] == '+' || text[i] == '-') ++i;
  std::size_t digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (IsDigit(text[i])) {
      ++digits;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  if (i == text.size()) return true;
  if (text[i] != 'e' && text[i] != 'E') return false;
  ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t exponentStart = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  const std::size_t exponentDigits = i - exponentStart;
  return i == text.size() && exponentDigits > 0 && exponentDigits <= 5;
}
