#include "shell/UpdateProgressText.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace Brindle {

std::string GetByteLengthString(std::int64_t byteLength) {
  static constexpr const char* Units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  if (byteLength < 1024) return std::to_string(byteLength) + " Bytes";
  // The largest unit whose size the count reaches; EB is the last, as an int64 ends below 8 EB.
  int unit = 0;
  while (unit < 5 && byteLength >= (std::int64_t{1} << (10 * (unit + 2)))) ++unit;
  const float value = static_cast<float>(byteLength) * std::ldexp(1.0f, -10 * (unit + 1));
  char text[48];
  std::snprintf(text, sizeof text, "%.2f %s", static_cast<double>(value), Units[unit]);
  return text;
}

float UpdateProgressValue(std::int64_t downloaded, std::int64_t total) {
  if (total <= 0) return 0.0f;
  return static_cast<float>(downloaded) / static_cast<float>(total);
}

std::string UpdateProgressText(int successCount, int updateCount, std::int64_t downloaded, std::int64_t total,
                               float bytesPerSecond) {
  const float progress = UpdateProgressValue(downloaded, total);
  const long long percent = std::llround(static_cast<double>(progress) * 100.0);
  // A speed past what an int holds (or not a number) would not convert; it is cut to the range.
  std::int64_t speed = 0;
  if (bytesPerSecond >= static_cast<float>(std::numeric_limits<std::int32_t>::max())) {
    speed = std::numeric_limits<std::int32_t>::max();
  } else if (bytesPerSecond > 0.0f) {
    speed = static_cast<std::int32_t>(bytesPerSecond);
  }
  return std::to_string(successCount) + "/" + std::to_string(updateCount) + ", " +
         GetByteLengthString(downloaded) + "/" + GetByteLengthString(total) + ", " + std::to_string(percent) +
         "%, " + GetByteLengthString(speed) + "/s";
}

}  // namespace Brindle
