#pragma once
#include <string>

// The name of the font family for the program's GDI+ text: "Arial", else the
// generic sans-serif family, else the first installed family (wine without
// the core fonts has neither of the first two). Empty when there is no font.
std::wstring SansFontFamilyName();
