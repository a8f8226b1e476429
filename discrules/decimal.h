// Decimal numbers in keyword arguments, read without overflow.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace vellisk::discrules {

// The integer at the start of `text`, read as the "%d" conversion reads it: leading blanks
// skipped, an optional sign, then the digits up to the first other character. Nothing when no
// digit follows. A number beyond 64 bits comes back as the nearest 64-bit value, so a caller
// sees that it lies outside any range it accepts; "%d" itself would overflow there.
std::optional<int64_t> ReadDecimal(std::string_view text);

// Within what a signed 32-bit field holds.
inline bool FitsInt32(int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

} // namespace vellisk::discrules
