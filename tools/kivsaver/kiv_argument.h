#pragma once
#include <filesystem>
#include <string>

// The location file that `--kiv` names, checked before the saver starts so
// that a file it cannot use ends the run with a reason instead of being
// passed over: the ".kiv" itself, or the one beside a ".png" (".bmp",
// ".jpg") picture, extensions in any case. It must be a regular file of
// fewer than 64 KiB whose text has a "[Location]" section; its path must fit
// the 260 characters a dropped file keeps.
struct KivArgument {
  std::filesystem::path file;  // the location file to apply
  std::string error;           // empty when usable; else why not, one line
};
KivArgument CheckKivArgument(const std::string& argument);
