#pragma once

// The texts of the resource download's progress, as the loading page shows them.

#include <cstdint>
#include <string>

namespace Brindle {

// A byte count in the largest unit it reaches: "1023 Bytes", "1.50 KB", "1024.00 KB", "1.00 MB",
// up to "EB"; the value divided in 32-bit floating point and shown with two decimals.
std::string GetByteLengthString(std::int64_t byteLength);

// downloaded / total in 32-bit floating point; 0 when the total is not positive (nothing is
// announced, so nothing can be a share of it).
float UpdateProgressValue(std::int64_t downloaded, std::int64_t total);

// "3/10, 1.50 MB/6.00 MB, 25%, 0 Bytes/s": resources done of all, bytes received of all, the
// progress as a whole percentage, the download speed (bytes per second, cut to a whole number).
std::string UpdateProgressText(int successCount, int updateCount, std::int64_t downloaded, std::int64_t total,
                               float bytesPerSecond);

}  // namespace Brindle
