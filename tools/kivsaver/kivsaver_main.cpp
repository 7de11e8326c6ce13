// kivsaver: the saver on X11, as a window, a full-screen saver, or a hack
// drawing into XScreenSaver's window.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "kiv_version.h"
#include "saver_options.h"
#include "x_saver.h"

namespace {

int signalPipe[2] = {-1, -1};

// Only writes a byte: the main loop reads the pipe and ends the run on its
// own thread, where the settings can be stored.
extern "C" void WakeMainLoop(int) {
  const char byte = 1;
  const ssize_t written = write(signalPipe[1], &byte, 1);
  (void)written;
}

bool WatchTermination() {
  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action {};
  action.sa_handler = WakeMainLoop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  const ParsedSaverOptions parsed = ParseSaverOptions(args, std::getenv("XSCREENSAVER_WINDOW"));
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "kivsaver: %s\n%.*s", parsed.error.c_str(),
                 static_cast<int>(SaverUsage().size()), SaverUsage().data());
    return 2;
  }
  if (parsed.options.help) {
    std::fwrite(SaverUsage().data(), 1, SaverUsage().size(), stdout);
    return 0;
  }
  if (parsed.options.version) {
    std::printf("kivsaver %s\n", kKivVersion);
    return 0;
  }
  if (!WatchTermination()) {
    std::fprintf(stderr, "kivsaver: cannot watch for termination signals\n");
    return 1;
  }
  auto saver = std::make_unique<XSaver>(parsed.options);
  saver->WatchSignals(signalPipe[0]);
  return saver->Run();
}
