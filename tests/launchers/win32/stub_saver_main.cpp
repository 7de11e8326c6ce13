// Stand-in saver for the launcher test: writes the command line it was given,
// and its argument count after the platform's own splitting, to the file named
// by KIV_STUB_RECORD.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const char* path = std::getenv("KIV_STUB_RECORD");
  if (path == nullptr) return 3;
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  FILE* out = std::fopen(path, "wb");
  if (out == nullptr) return 4;
  std::fprintf(out, "cmdline=%s\n", GetCommandLineA());
  std::fprintf(out, "argc=%d\n", argc);
  for (int i = 0; argv != nullptr && i < argc; ++i) std::fprintf(out, "arg%d=%ls\n", i, argv[i]);
  std::fclose(out);
  LocalFree(argv);
  return 0;
}
