#pragma once

// True for points c well inside the main cardioid or the period-2 bulb of the
// Mandelbrot set (code 0, Mandelbrot form). Their orbits are drawn into an
// attracting fixed point or 2-cycle whose multiplier has modulus at most 0.9,
// so rounding cannot carry them out: they never escape, whatever the limit.
// Points near the boundary of either region are left to the loop.
bool InMainCardioidOrBulb(double x, double y);

// False when no point of the box [x0, x1] x [y0, y1] can pass
// InMainCardioidOrBulb: the box lies clear of the discs that hold the two
// regions, by a margin far above rounding. A batch of points inside such a
// box skips the test point by point.
bool BoxMayMeetCardioidOrBulb(double x0, double x1, double y0, double y1);
