#pragma once
#include <string>
#include <string_view>

// UTF-8 to UTF-16: every byte that does not start a well-formed sequence
// (overlong forms, surrogates and values above U+10FFFF included) becomes
// U+FFFD, and decoding resumes at the next byte.
std::u16string Utf8ToUtf16(std::string_view bytes);

// UTF-16 to UTF-8: an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// Appends one code point as UTF-8.
void AppendUtf8(std::string& out, char32_t codePoint);
