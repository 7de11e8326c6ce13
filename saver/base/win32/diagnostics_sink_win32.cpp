#include <windows.h>

#include <string>

#include "base/diagnostics_sink.h"

namespace {
// The lines are ASCII format strings with numbers, so the narrow call says
// the same as the wide one to a Windows debugger; wine's debug trace
// (WINEDEBUG=+debugstr), which the end-to-end tests read, shows only the
// narrow call's text.
class DebuggerOutput final : public DiagnosticsSink {
 public:
  void DebugLine(std::string_view line) override {
    const std::string text(line);
    OutputDebugStringA(text.c_str());
  }
};
}  // namespace

DiagnosticsSink& PlatformDiagnostics() {
  static DebuggerOutput sink;
  return sink;
}
