#pragma once

// True for points c well inside the main cardioid or the period-2 bulb of the
// Mandelbrot set (code 0, Mandelbrot form). Their orbits are drawn into an
// attracting fixed point or 2-cycle whose multiplier has modulus at most 0.9,
// so rounding cannot carry them out: they never escape, whatever the limit.
// Points near the boundary of either region are left to the loop.
bool InMainCardioidOrBulb(double x, double y);
