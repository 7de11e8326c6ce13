#include "base/large_buffer.h"

// Large pages on Windows need the "lock pages in memory" privilege, which a
// screen saver does not have; buffers keep the normal pages.
void PrepareLargeBuffer(void*, std::size_t) {}
