#pragma once
#include "persist/next_location.h"
#include "search/location_queue.h"

// Where start-up connects the location queue and its finder: the idle step
// refills the queue, and at exit the queue hands the next run its starting
// view. Until the queue exists, StoredViewOnly stands in: it has no
// locations, so every run starts from the view the last one stored (or the
// default view on a first run).
class LocationSupply : public NextLocationSource {
 public:
  virtual void QueueTick() = 0;
};

class StoredViewOnly final : public LocationSupply {
 public:
  bool TakeNextLocation(int, NextLocation&) override { return false; }
  void QueueTick() override {}
};

// The location queue as the shell's supply.
class QueuedLocations final : public LocationSupply {
 public:
  explicit QueuedLocations(LocationQueue& queue) : queue_(queue) {}
  bool TakeNextLocation(int function, NextLocation& location) override {
    return queue_.TakeNextLocation(function, location);
  }
  void QueueTick() override { queue_.QueueTick(); }

 private:
  LocationQueue& queue_;
};
