#pragma once
#include <string_view>

// Where the program's few fixed debug lines go ("Blank Zoom\n", the location
// queue's lines). There are no log files or levels: Windows sends each line to
// the debugger's output, Linux to standard error.
class DiagnosticsSink {
 public:
  virtual ~DiagnosticsSink() = default;
  // One formatted line, its own "\n" included.
  virtual void DebugLine(std::string_view line) = 0;
};

// The platform's debug output (OutputDebugStringW on Windows, stderr on Linux).
DiagnosticsSink& PlatformDiagnostics();

// A sink that drops every line.
DiagnosticsSink& SilentDiagnostics();

// Formats like printf into a fixed buffer (truncating, never failing) and
// sends the text to the sink.
void DebugPrint(DiagnosticsSink& sink, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
