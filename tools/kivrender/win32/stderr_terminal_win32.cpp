/*
 * GetConsoleMode succeeds only on a console handle, so a redirected stderr reads as false.
 */
#include <windows.h>

#include "progress_bar.h"

bool StderrIsTerminal() {
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  return err != INVALID_HANDLE_VALUE && err != nullptr && GetConsoleMode(err, &mode) != 0;
}
