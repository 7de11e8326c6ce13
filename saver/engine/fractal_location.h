#pragma once
#include <array>
#include <string_view>

// The view: which map, which form, where, how deep, how rotated, and how many
// iterations count as inside. Field names are the keys under which the
// registry and location files store them.
struct FractalLocation {
  double AValue = -2.0;   // real part of the point at pixel (0, 0)
  double BValue = -1.15;  // imaginary part of the point at pixel (0, 0)
  double Zoom = 2.3;      // plane distance spanned by ReferenceHeight pixels
  double Rotate = 0.0;    // radians, about pixel (0, 0)
  int Function = 0;       // map code 0..7, or 100 (circle trap)
  bool Julia = false;
  double xJulia = 0.0;
  double yJulia = 0.0;
  int Limit = 128;  // iteration limit, adapted while rendering
  int DDouble = 0;  // precision flag; always 0

  bool operator==(const FractalLocation&) const = default;
};

// ReferenceHeight: 784 pixels in the full-screen saver, 100 in the previews.
inline constexpr double kSaverReferenceHeight = 784.0;
inline constexpr double kPreviewReferenceHeight = 100.0;

// Zoom is kept within these bounds so the double-precision kernels are never
// asked for more than they can resolve. Every zooming operation calls this.
inline constexpr double kMinZoom = 1e-13;
inline constexpr double kMaxZoom = 10.0;
double ClampZoom(double zoom);

struct FractalFunction {
  int code;
  int degree;
  std::string_view name;  // as shown in the settings dialog's list
};

// Codes 0..7 in list order. Code 100 is listed nowhere.
inline constexpr std::array<FractalFunction, 8> kFractalFunctions{{
    {0, 2, "Original Mandelbrot (z^2 + c)"},
    {1, 3, "2-way Symmetry (z^3 + c)"},
    {2, 4, "3-Way Symmetry (z^4 + c)"},
    {3, 5, "4-Way Symmetry (z^5 + c)"},
    {4, 6, "5-Way Symmetry (z^6 + c)"},
    {5, 7, "6-Way Symmetry (z^7 + c)"},
    {6, 8, "7-Way Symmetry (z^8 + c)"},
    {7, 9, "8-Way Symmetry (z^9 + c)"},
}};
inline constexpr int kCircleTrapFunction = 100;

// Degree d of a map code; code 100 iterates z^2 + c.
int FunctionDegree(int code);

struct Complex2 {
  double re;
  double im;
  bool operator==(const Complex2&) const = default;
};

// Plane distance between neighbouring pixels along columns and rows.
struct PixelSteps {
  Complex2 column;  // (s cos t, s sin t)
  Complex2 row;     // (-s sin t, s cos t)
};

PixelSteps ComputePixelSteps(const FractalLocation& location, double referenceHeight);

// The point of pixel (px, py); pixel (0, 0) is exactly (AValue, BValue).
Complex2 PixelToComplex(const FractalLocation& location, double referenceHeight, double px,
                        double py);
inline Complex2 PixelToComplex(const FractalLocation& location, const PixelSteps& steps, double px,
                               double py) {
  // re = A + px s cos t - py s sin t; im = B + px s sin t + py s cos t
  return {location.AValue + px * steps.column.re + py * steps.row.re,
          location.BValue + px * steps.column.im + py * steps.row.im};
}
