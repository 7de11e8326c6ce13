/*
 * Builds the launcher's command line in the caller's buffer.
 */
#include "settings/launch_command.h"

std::int32_t FormatConfigureCommand(char* buffer, std::size_t size, const char* saverFileName) {
  if (size == 0 || size > 2147483647u) return kFormatInvalidArg;
  std::size_t written = 0;
  bool cut = false;
  auto put = [&](const char* text) {
    for (; *text != '\0'; ++text) {
      // One place stays free for the terminator, so a size of 4 takes three characters.
      if (written + 1 >= size) {
        cut = true;
        return;
      }
      buffer[written++] = *text;
    }
  };
  put("\"");
  put(saverFileName);
  put("\" /c");
  buffer[written] = '\0';
  return cut ? kFormatInsufficientBuffer : kFormatOk;
}
