#pragma once
#include <string>
#include <string_view>

#include "persist/settings_tree.h"

// The settings file: UTF-8 text, one section per key, one line per value.
//
//   ; Kiv Mandelbrot settings
//   [SS\Options]
//   AntialiasLevel=dword:16
//   BlackBlending="0.400000000000000022"
//   [SS\Color]
//   Custom=hex:00,00,00,00
//
// Values are dword:<decimal 0..4294967295> (REG_DWORD), "<text>" (REG_SZ,
// stored with its terminator), hex:<bytes> (REG_BINARY) or hex(<type>):<bytes>
// (any other registry type, and strings whose bytes are not a plain terminated
// text). Inside quotes \\ and \" stand for themselves and \uXXXX for one
// UTF-16 unit; names and section paths that are not plain are quoted the same
// way. Blank lines and lines beginning with ';' or '#' are comments.

// Reads what it can: a line that does not parse is skipped, the lines of a
// section whose header does not parse are skipped, a repeated value keeps its
// last line, and invalid UTF-8 reads as U+FFFD. Never fails.
SettingsTree ParseSettingsText(std::string_view text);

// The file for a tree; ParseSettingsText gives the same tree back.
std::string FormatSettingsText(const SettingsTree& tree);
