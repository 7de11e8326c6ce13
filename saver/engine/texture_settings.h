#pragma once

// Texture and lighting settings of the surface shade, with the catalogue's
// defaults. Reals marked single are held in single precision.
struct TextureSettings {
  bool Texture = true;  // texturing on (stored under the colour key)
  double RotateLight = 0.0;
  int NumLights = 2;
  int Shape = 3;
  float StrawLength = 7.0f;
  float Order = 0.5f;
  bool Solids = false;
  bool HalfShift = false;
  bool Look3D = true;   // stored as "3DLook"
  bool Light3D = true;  // stored as "3DLight"
  float SkinnyLo = -0.8f;
  float SkinnyHi = 4.5f;
  float Shadow = 0.5f;
  float ContrastLo = 1.0f;
  float ContrastHi = 0.85f;
  float ContrastMax = 0.5f;
  float ContrastPow = 3.0f;
  float ShapeSize = 1.0f;
  float FlatSize = 0.1f;
  float BumpOut = 0.85f;
  double LightX = -3.0;
  double LightY = -4.5;
};
