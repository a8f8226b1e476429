// VCDIFF's integers: base 128, most significant digit first, the top bit set on every byte but
// the last. And a reader over a span of bytes that never reads past its end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace vellisk::patch {

inline void PutVarint(std::string& out, uint64_t value) {
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (count > 1) out.push_back(static_cast<char>(digits[--count] | 0x80));
  out.push_back(digits[0]);
}

inline size_t VarintSize(uint64_t value) {
  size_t size = 1;
  while (value >>= 7) ++size;
  return size;
}

class ByteReader {
public:
  ByteReader() = default;
  ByteReader(const uint8_t* begin, size_t size) : at_(begin), end_(begin + size) {}

  size_t left() const { return static_cast<size_t>(end_ - at_); }
  const uint8_t* at() const { return at_; }

  bool Byte(uint8_t& value) {
    if (at_ == end_) return false;
    value = *at_++;
    return true;
  }
  // False at the end of the bytes, or for a number past 64 bits.
  bool Varint(uint64_t& value) {
    value = 0;
    for (int digits = 0; digits < 10; ++digits) {
      uint8_t byte;
      if (!Byte(byte)) return false;
      if (value >> 57) return false;
      value = (value << 7) | (byte & 0x7F);
      if (!(byte & 0x80)) return true;
    }
    return false;
  }
  bool Take(uint64_t size, const uint8_t*& bytes) {
    if (size > left()) return false;
    bytes = at_;
    at_ += size;
    return true;
  }

private:
  const uint8_t* at_ = nullptr;
  const uint8_t* end_ = nullptr;
};

} // namespace vellisk::patch
