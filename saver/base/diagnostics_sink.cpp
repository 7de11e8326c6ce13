#include "base/diagnostics_sink.h"

#include <cstdarg>
#include <cstdio>

namespace {
class Silent final : public DiagnosticsSink {
 public:
  void DebugLine(std::string_view) override {}
};
}  // namespace

DiagnosticsSink& SilentDiagnostics() {
  static Silent sink;
  return sink;
}

void DebugPrint(DiagnosticsSink& sink, const char* format, ...) {
  // The longest line is a location with three doubles; 256 leaves room, and
  // vsnprintf truncates anything longer rather than failing.
  char buffer[256];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return;
  const std::size_t length =
      static_cast<std::size_t>(n) < sizeof buffer ? static_cast<std::size_t>(n) : sizeof buffer - 1;
  sink.DebugLine(std::string_view(buffer, length));
}
