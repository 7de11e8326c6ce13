#include "engine/deep_location.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// x 2^e with x brought into [0.5, 1).
void Renormalise(double& x, int& e) {
  int k = 0;
  x = std::frexp(x, &k);
  e += k;
}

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

ZoomPower DeepZoomPower(const DeepLocation& deep) {
  ZoomPower out;
  out.value = std::frexp(deep.zoom, &out.exponent);
  if (deep.zoomExponent >= 0 || out.value == 0.0) return out;
  // 10^n by squaring, each product brought back into [0.5, 1) at once.
  int n = -deep.zoomExponent;
  double power = 1.0, base = 0.625;  // 10 = 0.625 2^4
  int powerExponent = 0, baseExponent = 4;
  while (n > 0) {
    if ((n & 1) != 0) {
      power *= base;
      powerExponent += baseExponent;
      Renormalise(power, powerExponent);
    }
    n >>= 1;
    if (n == 0) break;
    base *= base;
    baseExponent *= 2;
    Renormalise(base, baseExponent);
  }
  out.value /= power;
  out.exponent -= powerExponent;
  Renormalise(out.value, out.exponent);
  return out;
}

std::string DeepMagnificationText(const DeepLocation& deep) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17e", 1.0 / deep.zoom);
  const std::string printed = text;
  const std::size_t e = printed.find('e');
  if (e == std::string::npos) return printed;
  const long exponent = std::strtol(printed.c_str() + e + 1, nullptr, 10) - deep.zoomExponent;
  std::snprintf(text, sizeof text, "e%+ld", exponent);
  return printed.substr(0, e) + text;
}

bool ReadDeepMagnification(std::string_view text, double& zoom, int& zoomExponent) {
  if (!IsDeepDecimal(text) || text.front() == '-') return false;
  // The digits and the written exponent apart (IsDeepDecimal bounds it).
  const std::size_t e = text.find_first_of("eE");
  const std::string digits(text.substr(
      text.front() == '+' ? 1 : 0,
      e == std::string_view::npos ? std::string_view::npos : e - (text.front() == '+')));
  const int written =
      e == std::string_view::npos ? 0 : std::atoi(std::string(text.substr(e + 1)).c_str());
  // The place of the first significant digit: digits = d.ddd 10^order.
  const std::size_t point = digits.find('.');
  const std::size_t whole = point == std::string::npos ? digits.size() : point;
  const std::size_t first = digits.find_first_not_of("0.");
  if (first == std::string::npos) return false;  // zero
  const long order =
      first < whole ? static_cast<long>(whole - first) - 1 : -static_cast<long>(first - whole);
  const long magnitude = order + written;
  if (magnitude > -kDeepestZoomExponent) return false;
  if (magnitude <= 300) {
    const double value = std::strtod(std::string(text).c_str(), nullptr);
    const double plain = 1.0 / value;
    if (!(plain < kMinZoom)) return false;
    if (plain >= kMinDeepZoom) {
      zoom = plain;
      zoomExponent = 0;
      return true;
    }
  }
  // d.ddd in [1, 10], the power of ten beside it.
  const std::string mantissa = digits + "e" + std::to_string(-order);
  const double leading = std::strtod(mantissa.c_str(), nullptr);
  if (magnitude == -kDeepestZoomExponent && leading > 1.0) return false;
  zoom = 1.0 / leading;
  zoomExponent = static_cast<int>(-magnitude);
  return true;
}
