#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "exit_code.h"
#include "interrupt.h"
#include "kiv_version.h"
#include "kivrender_run.h"
#include "utf8_path.h"

namespace {

// Whatever allocation fails (the size check before rendering cannot see every
// limit, such as an address-space cap), the tool ends with its own exit code
// and one line instead of an abort. Temporary files left behind are removed
// by the next run that writes the same name.
void OutOfMemory() {
  std::fputs("kivrender: out of memory\n", stderr);
  std::_Exit(ToInt(ExitCode::kOutOfMemory));
}

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(OutOfMemory);
  WatchForInterrupt();
  const std::vector<std::string> utf8 = Utf8Arguments(argc, argv);
  const std::vector<std::string_view> args(utf8.begin(), utf8.end());
  for (std::string_view a : args) {
    if (a == "--version") {
      std::cout << "kivrender " << kKivVersion << "\n";
      return ToInt(ExitCode::kOk);
    }
  }
  return RunKivrender(args, std::cout, std::cerr);
}
