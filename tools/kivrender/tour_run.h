#pragma once
#include <cstdint>
#include <iosfwd>

#include "render_options.h"

// kivrender --tour N: runs the saver's slideshow sequencer headless on a
// virtual clock from a new location and writes, at the end of each of its
// first N steps, the picture the saver shows then with its location file
// (DIR/0001.png and DIR/0001.kiv, ...), printing one line per picture: the
// step, the zoom and the function. With `animate` it writes no pictures but
// plays every zoom step on the machine's clock and prints what it measured
// (ZoomPlayer). Returns the exit code.
int RunTour(const RenderOptions& options, int pictures, std::int32_t seed, bool animate,
            std::ostream& out, std::ostream& err);
