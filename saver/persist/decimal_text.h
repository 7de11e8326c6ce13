#pragma once
#include <string>
#include <string_view>

// The C library's decimal conversions, on UTF-16 text, with the same results
// on every platform.

// As strtod in the "C" locale: leading white space skipped, the longest prefix
// that forms a number is used ("inf", "nan" and hexadecimal forms included),
// trailing text ignored, 0.0 when the text does not begin with a number.
// Characters outside ASCII end the number.
double DecimalToDouble(std::u16string_view text);

// As the 32-bit atoi/wcstol of the Windows runtime: white space, an optional
// sign, decimal digits; 0 when there are none; values beyond the 32-bit range
// saturate at INT_MIN or INT_MAX.
int DecimalToInt(std::u16string_view text);

// printf into text, widened to UTF-16 (every conversion used yields ASCII).
// Output beyond 511 characters is cut.
std::u16string PrintfText(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
