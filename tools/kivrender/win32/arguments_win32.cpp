#include <windows.h>
#include <shellapi.h>

#include "utf8_path.h"

std::vector<std::string> Utf8Arguments(int, char**) {
  // The narrow argv holds names outside the ANSI code page as '?'; the wide
  // command line holds them whole.
  std::vector<std::string> args;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return args;
  for (int i = 1; i < count; ++i) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string text(bytes > 0 ? static_cast<std::size_t>(bytes) : 1u, '\0');
    if (bytes > 0) {
      WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text.data(), bytes, nullptr, nullptr);
    }
    text.resize(text.size() - 1);  // the terminator
    args.push_back(std::move(text));
  }
  LocalFree(wide);
  return args;
}
