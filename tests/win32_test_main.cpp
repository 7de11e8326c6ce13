// Entry point of the Windows test binary. It runs the tests, flushes what
// they printed and leaves through _exit, past the C runtime's exit handlers.
//
// Under wine, a finished run could hang in those handlers: winpthreads
// deletes its thread-local keys at exit, and pthread_key_delete waited
// forever for the keys' write lock while googletest's thread-exit watcher
// thread was still running. Every test had passed and the run sat there
// until the CI timeout. Nothing after the
// results needs those handlers: the tests clean up after themselves.
//
// Output goes out unbuffered: when ctest kills a hung run, the log then ends
// at the test that hung instead of at the last full buffer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(result);
}
