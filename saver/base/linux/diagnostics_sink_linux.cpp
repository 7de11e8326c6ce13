/*
 * Writes debug lines to standard error by length, since a string_view need not end in a null.
 */
#include <cstdio>

#include "base/diagnostics_sink.h"

namespace {
class StandardError final : public DiagnosticsSink {
 public:
  void DebugLine(std::string_view line) override {
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
};
}  // namespace

DiagnosticsSink& PlatformDiagnostics() {
  static StandardError sink;
  return sink;
}
