#pragma once

// One exit code per class of failure, so scripts can tell them apart. The
// README lists them; keep the numbers stable.
enum class ExitCode : int {
  kOk = 0,
  kRenderFailed = 1,        // the picture could not be made (no pixels, encoder missing)
  kUsage = 2,               // unknown option, missing or malformed value
  kBadSize = 3,             // --size or --framing not W x H within the limits
  kLocationUnreadable = 4,  // --kiv file missing, unreadable, too large or not a location file
  kUnknownExtension = 5,    // --out does not end in .bmp, .jpg, .jpeg or .png
  kOutputUnwritable = 6,    // the image or its location file cannot be written
  kOutOfMemory = 7,         // the picture needs more memory than the machine has
  kInterrupted = 130,       // Ctrl-C or a termination request; nothing was written
};

inline int ToInt(ExitCode code) { return static_cast<int>(code); }
