#pragma once
#include <cstddef>
#include <cstdint>

// The saver the settings launcher starts, and the switch that opens its
// settings dialog.
inline constexpr const char* kSaverFileName = "KivMandelbrot64.scr";
inline constexpr std::size_t kCommandLineSize = 256;

// Bounded formatting with StringCchPrintfA's contract for the one format the
// launcher uses, "\"%s\" /c": a size of 0 or above 2147483647 is refused
// (E_INVALIDARG); otherwise at most size - 1 characters are written, the text
// is always terminated, and a cut is reported as insufficient buffer.
inline constexpr std::int32_t kFormatOk = 0;
inline constexpr std::int32_t kFormatInvalidArg = static_cast<std::int32_t>(0x80070057u);
inline constexpr std::int32_t kFormatInsufficientBuffer = static_cast<std::int32_t>(0x8007007Au);

std::int32_t FormatConfigureCommand(char* buffer, std::size_t size, const char* saverFileName);
