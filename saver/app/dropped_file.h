#pragma once
#include <optional>
#include <string>

// Which location file a dropped file stands for: a ".kiv" itself, or the
// ".kiv" of the same name beside a ".bmp" or ".jpg" picture (the saver
// writes its snapshots so). Extensions compare without regard to case, as
// the file system does. Names longer than kDropNameLimit characters are cut
// there first, as the shell hands them over.
inline constexpr std::size_t kDropNameLimit = 260;
std::optional<std::u16string> LocationFileForDrop(std::u16string name);
