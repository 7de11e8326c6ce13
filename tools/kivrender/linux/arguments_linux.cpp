#include "utf8_path.h"

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  // File names are bytes here; a UTF-8 locale gives them as UTF-8.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}
