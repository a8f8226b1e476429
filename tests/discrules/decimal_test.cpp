/*
 * Runs ReadDecimal over a table of texts: leading blanks, a sign and digits count, what follows is
 * ignored, no digits give no value, and a number past 64 bits gives the nearest limit.
 */
#include "discrules/decimal.h"

#include <gtest/gtest.h>

#include <string>

namespace vellisk::discrules {
namespace {

TEST(Decimal, ReadsAsPercentDReadsAndNeverOverflows) {
  struct Case {
    const char* text;
    std::optional<int64_t> value;
  };
  const Case cases[] = {
      {"4650", 4650},
      {"  \t-5x", -5},
      {"+17:00", 17},
      {"007", 7},
      {"2147483647", INT32_MAX},
      {"2147483648", int64_t(INT32_MAX) + 1},
      {"-2147483648", INT32_MIN},
      {"99999999999", 99999999999},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", INT64_MAX}, // one beyond: the nearest 64-bit value
      {"-9223372036854775808", INT64_MIN},
      {"-99999999999999999999999999999", INT64_MIN},
      {"123456789012345678901234567890", INT64_MAX},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"-", std::nullopt},
      {"+ 5", std::nullopt},
      {"(56)", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadDecimal(c.text), c.value);
  }
  // ReadDecimal keeps 2147483648 as it is, so the 32-bit limit is a question of its own, and the
  // answer changes one above INT32_MAX.
  EXPECT_TRUE(FitsInt32(INT32_MIN));
  EXPECT_FALSE(FitsInt32(int64_t(INT32_MAX) + 1));
}

} // namespace
} // namespace vellisk::discrules
