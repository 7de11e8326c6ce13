#pragma once
#include <string>
#include <string_view>

// Where a frame is: which of its passes runs and how far that pass is.
struct ProgressSnapshot {
  int pass = 0;               // 0-based index of the running pass
  int passCount = 1;          // passes in the whole frame
  double passFraction = 0.0;  // 0..1 within the running pass
  std::string_view passName;  // "grid 8", "antialiasing", ...
  double seconds = 0.0;       // elapsed since the render began
};

// Whole-frame fraction 0..1: every pass counts as an equal share.
double FrameFraction(const ProgressSnapshot& snapshot);

// One line for a terminal, without line end, e.g.
// "[##########----------]  50% antialiasing  3.2 s". barWidth is the number
// of cells between the brackets.
std::string FormatProgressBar(const ProgressSnapshot& snapshot, int barWidth);

// True when stderr is an interactive terminal (platform code).
bool StderrIsTerminal();
