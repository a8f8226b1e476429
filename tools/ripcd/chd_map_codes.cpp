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
    // Each length's codes must fill what the longer ones leave, but the shortest: there, a
    // code may stay unused (a map of one kind), yet no more than two codes of one bit exist.
    if (length == 1 ? next + count > 2 : above * 2 != next + count) return false;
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

namespace {

// kCrcTables[k][x]: the CRC-16 register, starting at zero, after byte x and k zero bytes; a step
// of eight bytes then takes eight look-ups in place of sixty-four shifts.
struct CrcTables {
  uint16_t by[8][256];
  constexpr CrcTables() : by{} {
    for (unsigned x = 0; x < 256; ++x) {
      uint16_t crc = uint16_t(x << 8);
      for (int bit = 0; bit < 8; ++bit) crc = uint16_t(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
      by[0][x] = crc;
    }
    for (int k = 1; k < 8; ++k)
      for (unsigned x = 0; x < 256; ++x)
        by[k][x] = uint16_t(by[k - 1][x] << 8 ^ by[0][by[k - 1][x] >> 8]);
  }
};
constexpr CrcTables kCrcTables;

} // namespace

uint16_t Crc16(const uint8_t* bytes, size_t size) {
  const auto& t = kCrcTables.by;
  uint16_t crc = 0xFFFF;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    const uint8_t* b = bytes + i;
    crc = uint16_t(t[7][b[0] ^ crc >> 8] ^ t[6][b[1] ^ (crc & 0xFF)] ^ t[5][b[2]] ^ t[4][b[3]] ^
                   t[3][b[4]] ^ t[2][b[5]] ^ t[1][b[6]] ^ t[0][b[7]]);
  }
  for (; i < size; ++i) crc = uint16_t(crc << 8 ^ t[0][(crc >> 8) ^ bytes[i]]);
  return crc;
}

} // namespace vellisk::ripcd
