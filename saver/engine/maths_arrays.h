#pragma once
// The deterministic maths (maths/lane_maths.h) over whole arrays, run at the
// width of the active kernel mode: scalar, 4 lanes (AVX2) or 8 (AVX-512).
// Every mode gives exactly the bits of the scalar functions, so the pixel path
// can batch its logarithms and angles without changing a picture.
namespace maths_arrays {

// out[i] = maths::Log(x[i])
void Log(const double* x, double* out, int n);
// out[i] = maths::Cos(x[i])
void Cos(const double* x, double* out, int n);
// out[i] = maths::Pow(x[i], y)
void Pow(const double* x, double y, double* out, int n);
// out[i] = maths::Log(x[i]) for floats: computed in double, rounded once.
void LogOfFloats(const float* x, float* out, int n);
// out[i] = maths::Atan2(y[i], x[i])
void Atan2(const double* y, const double* x, double* out, int n);
// out[i] = maths::Pow(x[i], y[i]) for floats: computed in double, rounded once.
void PowOfFloats(const float* x, const float* y, float* out, int n);

// The wide forms, for the dispatcher; each runs only where its instruction
// set is available (otherwise it runs the scalar form).
namespace wide {
void LogAvx2(const double* x, double* out, int n);
void LogOfFloatsAvx2(const float* x, float* out, int n);
void CosAvx2(const double* x, double* out, int n);
void PowAvx2(const double* x, double y, double* out, int n);
void Atan2Avx2(const double* y, const double* x, double* out, int n);
void PowOfFloatsAvx2(const float* x, const float* y, float* out, int n);
void LogAvx512(const double* x, double* out, int n);
void LogOfFloatsAvx512(const float* x, float* out, int n);
void CosAvx512(const double* x, double* out, int n);
void PowAvx512(const double* x, double y, double* out, int n);
void Atan2Avx512(const double* y, const double* x, double* out, int n);
void PowOfFloatsAvx512(const float* x, const float* y, float* out, int n);
}  // namespace wide

}  // namespace maths_arrays
