#include <windows.h>

#include <string>

#include "base/diagnostics_sink.h"

namespace {
// The lines are ASCII format strings with numbers, so widening each byte is
// the whole conversion.
class DebuggerOutput final : public DiagnosticsSink {
 public:
  void DebugLine(std::string_view line) override {
    std::wstring wide(line.begin(), line.end());
    OutputDebugStringW(wide.c_str());
  }
};
}  // namespace

DiagnosticsSink& PlatformDiagnostics() {
  static DebuggerOutput sink;
  return sink;
}
