// Reading a fuzz input as operations, and the text rules of GString written out on
// std::u16string, for the string and array fuzzers. Written from the rules, not from the code.
#pragma once
#include "fuzz/common/check.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vellisk::fuzzing {

using Units = std::u16string;

// The bytes of the input, taken from the front; past the end every read gives zero.
class OpReader {
public:
  OpReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  // A position or length around `length`: the edges, a little off them, far off, or any int.
  int Position(int length);
  // A count from 0 to `limit`, or sometimes negative.
  int Count(int limit);
  // Up to `most` units from a small alphabet (so that searches meet), zero units included.
  Units Text(size_t most);
  // Up to `most` bytes of any value, zero bytes included.
  std::string Bytes(size_t most);

private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// The text up to its first zero unit (every copy of a string, and every text argument, stops there).
Units UpToZero(const Units& text);
// Each byte b becomes the unit b.
Units Widened(const std::string& bytes);

// White space of TrimLeft and TrimRight without an argument.
bool IsWhiteSpace(char16_t unit);

// UTF-8 of the code points (each below 0x110000 and no surrogate), and their UTF-16.
std::string Utf8Of(const std::vector<char32_t>& points);
Units Utf16Of(const std::vector<char32_t>& points);

// The wide-format result of a decimal number.
Units Decimal(int value);

} // namespace vellisk::fuzzing
