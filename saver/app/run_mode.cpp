/*
 * Turns the saver's arguments into a run mode and, for a preview, a parent window handle.
 * ParseRunCommand first separates switch and handle, so that the colon form and the two-argument
 * form pass through the same tests.
 */
#include "app/run_mode.h"

#include <climits>
#include <cwctype>

namespace {

bool EqualsIgnoringCase(const std::wstring& a, const wchar_t* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != L'\0'; ++i) {
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  }
  // Both strings must end together, so neither "/" nor "/sx" matches "/s".
  return i == a.size() && b[i] == L'\0';
}

bool IsPreviewSwitch(const std::wstring& a) {
  return EqualsIgnoringCase(a, L"/p") || EqualsIgnoringCase(a, L"-p") ||
         EqualsIgnoringCase(a, L"p");
}

}  // namespace

std::intptr_t ParseWindowHandle(const std::wstring& text) {
  std::size_t i = 0;
  while (i < text.size() && std::iswspace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
    negative = text[i] == L'-';
    ++i;
  }
  // The Windows long is 32 bits: out-of-range values clamp like wcstol.
  std::int64_t value = 0;
  bool overflow = false;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    value = value * 10 + (text[i] - L'0');
    // Testing after each digit keeps value far from the 64-bit limit. 2147483648 is let through
    // because it is valid after a minus sign; without one it clamps to 2147483647 below.
    if (value > static_cast<std::int64_t>(INT32_MAX) + 1) {
      overflow = true;
      break;
    }
  }
  std::int32_t result;
  if (negative) {
    result = (overflow || value > static_cast<std::int64_t>(INT32_MAX) + 1)
                 ? INT32_MIN
                 : static_cast<std::int32_t>(-value);
  } else {
    result = (overflow || value > INT32_MAX) ? INT32_MAX : static_cast<std::int32_t>(value);
  }
  return static_cast<std::intptr_t>(result);
}

RunCommand ParseRunCommand(std::span<const std::wstring> args) {
  RunCommand command;
  if (args.empty()) return command;

  std::wstring first = args[0];
  std::wstring second = args.size() > 1 ? args[1] : std::wstring();
  // "/p:1234" and "/c:1234": the part after the colon is the handle.
  if (const auto colon = first.find(L':'); colon != std::wstring::npos) {
    // The colon part replaces a separate second argument, so "/p:" leaves the handle empty and
    // selects Saver. It must be copied before first is cut.
    second = first.substr(colon + 1);
    first.resize(colon);
  }

  if (EqualsIgnoringCase(first, L"/s") || EqualsIgnoringCase(first, L"-s")) {
    command.mode = RunMode::Saver;
  } else if (IsPreviewSwitch(first)) {
    if (second.empty()) {
      command.mode = RunMode::Saver;
    } else {
      command.mode = RunMode::Embedded;
      command.parent = ParseWindowHandle(second);
      // Text that does not start with a number also parses to 0, so "/p abc" exits just as "/p 0"
      // does.
      if (command.parent == 0) {
        command.exitNow = true;
        command.exitCode = 0;
      }
    }
  }
  return command;
}

RunKind RunKindFor(RunMode mode) {
  switch (mode) {
    case RunMode::Configure:
      return RunKind::Configuration;
    case RunMode::Embedded:
      return RunKind::Preview;
    case RunMode::Saver:
      return RunKind::Other;
  }
  return RunKind::Other;
}
