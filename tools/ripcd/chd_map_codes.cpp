#include "tools/ripcd/chd_map_codes.h"

namespace vellisk::ripcd {

uint32_t MapBits::Peek(unsigned bits) const {
  uint32_t value = 0;
  for (unsigned i = 0; i < bits; ++i) {
    const uint64_t bit = at_ + i;
    const uint32_t one = bit / 8 < size_ ? (bytes_[bit / 8] >> (7 - bit % 8)) & 1 : 0;
    value = value << 1 | one;
  }
  return value;
}

uint32_t MapBits::Read(unsigned bits) {
  const uint32_t value = Peek(bits);
  at_ += bits;
  return value;
}

bool MapHuffman::ReadTree(MapBits& bits) {
  // Each length in 4 bits (5 for codes of 16 bits or more); a 1 escapes: then a 1 is a length of
  // 1, anything else a length repeated as often as the next field and 3 more.
  const unsigned field = maxBits_ >= 16 ? 5 : 4;
  for (size_t node = 0; node < lengths_.size();) {
    const uint32_t length = bits.Read(field);
    if (length != 1) {
      lengths_[node++] = uint8_t(length);
      continue;
    }
    const uint32_t repeated = bits.Read(field);
    if (repeated == 1) {
      lengths_[node++] = 1;
      continue;
    }
    for (uint32_t count = bits.Read(field) + 3; count > 0 && node < lengths_.size(); --count)
      lengths_[node++] = uint8_t(repeated);
  }
  if (bits.overran()) return false;
  // Canonical codes, the longest first: each length's codes begin where the longer ones end.
  uint32_t start[33] = {};
  for (const uint8_t length : lengths_) {
    if (length > maxBits_) return false;
    ++start[length];
  }
  start[0] = 0;
  uint32_t next = 0;
  for (int length = 32; length > 0; --length) {
    const uint32_t count = start[length];
    const uint32_t above = (next + count) >> 1;
    if (length != 1 && above * 2 != next + count) return false;
    start[length] = next;
    next = above;
  }
  lookup_.assign(size_t(1) << maxBits_, 0);
  for (size_t symbol = 0; symbol < lengths_.size(); ++symbol) {
    const unsigned length = lengths_[symbol];
    if (length == 0) continue;
    const uint32_t code = start[length]++;
    const unsigned shift = maxBits_ - length;
    for (uint32_t low = 0; low < (1u << shift); ++low)
      lookup_[(code << shift) | low] = uint16_t(symbol << 5 | length);
  }
  return true;
}

unsigned MapHuffman::Decode(MapBits& bits) const {
  const uint16_t entry = lookup_[bits.Peek(maxBits_)];
  bits.Skip(entry & 31);
  return entry >> 5;
}

uint16_t Crc16(const uint8_t* bytes, size_t size) {
  uint16_t crc = 0xFFFF;
  for (size_t i = 0; i < size; ++i) {
    crc ^= uint16_t(bytes[i] << 8);
    for (int bit = 0; bit < 8; ++bit) crc = uint16_t(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

} // namespace vellisk::ripcd
