/*
 * Collects debug lines under a mutex; Saw searches a copy taken through Lines, so other threads
 * may go on reporting while a test looks.
 */
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "base/diagnostics_sink.h"

// Keeps every debug line, for tests that check what was reported.
class RecordingSink final : public DiagnosticsSink {
 public:
  void DebugLine(std::string_view line) override {
    std::lock_guard<std::mutex> guard(lock_);
    lines_.emplace_back(line);
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> guard(lock_);
    return lines_;
  }
  bool Saw(std::string_view start) {
    // Lines locks for itself and the mutex is not recursive, so this loop must not hold it.
    for (const std::string& line : Lines()) {
      if (line.rfind(start, 0) == 0) return true;
    }
    return false;
  }

 private:
  std::mutex lock_;
  std::vector<std::string> lines_;
};
