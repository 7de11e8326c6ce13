#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string_view>
#include <vector>

#include "exit_code.h"
#include "interrupt.h"
#include "kivrender_run.h"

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
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return RunKivrender(args, std::cout, std::cerr);
}
