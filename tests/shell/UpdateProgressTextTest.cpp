/*
 * Checks the exact text of byte lengths and of the whole progress line, and the share behind its
 * percentage.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "shell/UpdateProgressText.h"

namespace {

// The unit changes at exact powers of 1024, while the two decimals are rounded: 1048575 bytes are
// 1023.999 KB, still short of a MB, and so read 1024.00 KB.
TEST(UpdateProgressText, ByteLengthsAtEachUnitsBoundary) {
  const std::int64_t K = 1024;
  const std::vector<std::pair<std::int64_t, std::string>> cases = {
      {0, "0 Bytes"},
      {1023, "1023 Bytes"},
      {1024, "1.00 KB"},
      {1536, "1.50 KB"},
      {1048575, "1024.00 KB"},
      {1048576, "1.00 MB"},
      {K * K * K - 1, "1024.00 MB"},
      {K * K * K, "1.00 GB"},
      {K * K * K * K, "1.00 TB"},
      {K * K * K * K * K, "1.00 PB"},
      {K * K * K * K * K * K - 1, "1024.00 PB"},
      {K * K * K * K * K * K, "1.00 EB"},
      {std::numeric_limits<std::int64_t>::max(), "8.00 EB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(Brindle::GetByteLengthString(bytes), text) << bytes;
}

TEST(UpdateProgressText, ProgressLine) {
  // 1572864 is 1.5 * 1048576 and 6291456 is 6 * 1048576, hence 1.5 / 6 = 25%.
  EXPECT_EQ(Brindle::UpdateProgressText(3, 10, 1572864, 6291456, 0.0f),
            "3/10, 1.50 MB/6.00 MB, 25%, 0 Bytes/s");
  EXPECT_FLOAT_EQ(Brindle::UpdateProgressValue(1572864, 6291456), 0.25f);
  // 1536.7 / 1024 is 1.5007, shown as 1.50.
  EXPECT_EQ(Brindle::UpdateProgressText(0, 1, 0, 2048, 1536.7f), "0/1, 0 Bytes/2.00 KB, 0%, 1.50 KB/s");
  // Nothing announced: no share of it, rather than a division by zero.
  EXPECT_EQ(Brindle::UpdateProgressValue(10, 0), 0.0f);
  EXPECT_EQ(Brindle::UpdateProgressText(0, 0, 10, 0, 0.0f), "0/0, 10 Bytes/0 Bytes, 0%, 0 Bytes/s");
  // A speed past an int is cut to it, not converted out of range.
  EXPECT_EQ(Brindle::UpdateProgressText(1, 1, 5, 5, 1e30f), "1/1, 5 Bytes/5 Bytes, 100%, 2.00 GB/s");
}

}  // namespace
