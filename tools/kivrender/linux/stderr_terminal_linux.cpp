/*
 * Tells whether stderr is a terminal; a file or pipe gives false.
 */
#include <unistd.h>

#include "progress_bar.h"

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }
