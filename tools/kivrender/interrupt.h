#pragma once

// Ctrl-C and termination requests (SIGINT and SIGTERM, or the console's
// control events on Windows) only raise a flag; the tool then stops at its
// next check and removes its temporary files on the normal path.
void WatchForInterrupt();
bool Interrupted();
