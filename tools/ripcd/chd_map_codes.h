// The bits of a CHD's compressed hunk map: read most significant bit first, and the Huffman code
// of the map's entry types, whose code lengths stand at the map's start run-length coded. Reading
// past the end gives zero bits and marks the reader, so a map cut short is found, not read on.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vellisk::ripcd {

class MapBits {
public:
  MapBits(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
  uint32_t Read(unsigned bits); // at most 32
  uint32_t Peek(unsigned bits) const;
  void Skip(unsigned bits) { at_ += bits; }
  bool overran() const { return at_ > size_ * 8; }

private:
  const uint8_t* bytes_;
  size_t size_;
  uint64_t at_ = 0; // in bits
};

// The decoder of `codes` symbols with codes of at most `maxBits` bits, its tree read from the
// bits. False from ReadTree when the lengths make no prefix code.
class MapHuffman {
public:
  MapHuffman(unsigned codes, unsigned maxBits) : lengths_(codes), maxBits_(maxBits) {}
  bool ReadTree(MapBits& bits);
  unsigned Decode(MapBits& bits) const;

private:
  std::vector<uint8_t> lengths_;
  unsigned maxBits_;
  std::vector<uint16_t> lookup_; // by the next maxBits bits: symbol << 5 | length
};

// CRC-16 of the map and of each hunk: polynomial 0x1021, start 0xFFFF, most significant bit first.
uint16_t Crc16(const uint8_t* bytes, size_t size);

} // namespace vellisk::ripcd
