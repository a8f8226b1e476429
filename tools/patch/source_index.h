// Where in the source a block of the target may come from: a block of kBlock bytes at every
// kStride bytes of the source is entered in a table by a polynomial hash (so any match of at
// least kStride + kBlock - 1 bytes holds one: a moved sector holds sixteen), and the same hash rolls over the target
// a byte at a time, so a block that moved by any number of bytes (a file grown in the middle
// shifts every sector after it) is found where it now stands.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vellisk::patch {

class RollingHash {
public:
  static constexpr size_t kBlock = 32;
  static uint64_t Of(const uint8_t* bytes); // the kBlock bytes from `bytes`
  // The hash of the block one byte on: `out` leaves it, `in` joins it.
  static uint64_t Roll(uint64_t hash, uint8_t out, uint8_t in);
};

class SourceIndex {
public:
  static constexpr size_t kStride = 128;

  // Indexes `source`, hashing on `threads` threads. A slot that several blocks hash to keeps the
  // earliest, so the table is the same whatever their number.
  SourceIndex(const uint8_t* source, uint64_t size, unsigned threads);

  // The offset of a source block whose hash is `hash` (its bytes may still differ), or -1.
  int64_t Find(uint64_t hash) const {
    const uint32_t block = slots_[Slot(hash)];
    return block == kEmpty ? -1 : int64_t(block) * int64_t(kStride);
  }
  void Prefetch(uint64_t hash) const { __builtin_prefetch(&slots_[Slot(hash)]); }

private:
  static constexpr uint32_t kEmpty = 0xFFFFFFFF;
  size_t Slot(uint64_t hash) const {
    return size_t((hash * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
  }

  int bits_ = 1;
  std::vector<uint32_t> slots_;
};

} // namespace vellisk::patch
