#pragma once

// A location the next run can start at, taken from the queue of ready
// locations at exit.
struct NextLocation {
  double AValue = 0.0;
  double BValue = 0.0;
  double Zoom = -1.0;
  int Function = 0;
};

// Whatever keeps ready locations (the location queue). Only asked at exit.
class NextLocationSource {
 public:
  virtual ~NextLocationSource() = default;
  // Hands over a location of the given function (any function for -1) and
  // removes it from the source. False when there is none.
  virtual bool TakeNextLocation(int function, NextLocation& location) = 0;
};
