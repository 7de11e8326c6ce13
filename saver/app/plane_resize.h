#pragma once
#include <cstdint>

struct PixelBuffers;

// Bytes the window side allocates for a render size: the iteration plane
// (three spare rows and 32 cells), the coverage plane, the two float planes,
// the three pictures and the sampling buffer. Checked against the memory the
// system can commit before anything is allocated.
std::uint64_t WindowBufferBytes(int width, int height);

// A resize of the saver's window keeps the pixels already computed: the
// overlapping part of every plane moves into the new planes, shifted by the
// change of the window's left and top edges (dx = old left - new left), each
// shift limited to the change of that side, so that the picture stays where
// it was on screen and only the new strips need computing.
void CopyOverlappingCells(const PixelBuffers& from, PixelBuffers& to, int dx, int dy);
