/*
 * Reads a number by gathering its digits below zero, holding at the 64-bit limit, and applying the
 * sign last.
 */
#include "discrules/decimal.h"

#include <cctype>

namespace vellisk::discrules {

std::optional<int64_t> ReadDecimal(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return std::nullopt;
  // Gathered as a negative number, whose range reaches one further than the positive one.
  int64_t value = 0;
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
    const int digit = text[at] - '0';
    // Tests before multiplying: at -922337203685477580 a digit 8 still fits and gives INT64_MIN,
    // while 9 clamps. Once clamped, further digits leave the value there.
    if (value < (INT64_MIN + digit) / 10) {
      value = INT64_MIN;
    } else {
      value = value * 10 - digit;
    }
  }
  if (negative) return value;
  // INT64_MIN has no positive counterpart, so negating it would overflow.
  return value == INT64_MIN ? INT64_MAX : -value;
}

} // namespace vellisk::discrules
