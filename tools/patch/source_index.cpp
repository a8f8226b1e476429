#include "tools/patch/source_index.h"

#include <algorithm>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vellisk::patch {
namespace {

constexpr uint64_t kMultiplier = 0x100000001B3ull; // odd, and its powers spread every byte
constexpr uint64_t PowerOf(uint64_t base, size_t exponent) {
  uint64_t result = 1;
  for (size_t i = 0; i < exponent; ++i) result *= base;
  return result;
}
constexpr uint64_t kPower4 = PowerOf(kMultiplier, 4);
constexpr uint64_t kPowerBlock = PowerOf(kMultiplier, RollingHash::kBlock);

// Runs body(first, last) over [0, count) cut into one range per thread.
template <typename Body> void InParallel(uint64_t count, unsigned threads, const Body& body) {
  if (threads <= 1 || count < 4096) {
    body(uint64_t(0), count);
    return;
  }
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t)
    workers.emplace_back([&, t] { body(count * t / threads, count * (t + 1) / threads); });
  for (auto& w : workers) w.join();
}

} // namespace

// Four interleaved Horner chains (bytes i, i+4, ... each by the fourth power), joined at the end:
// the same polynomial as one chain, with four multiplications in flight.
uint64_t RollingHash::Of(const uint8_t* bytes) {
  uint64_t lane[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < kBlock; i += 4)
    for (int j = 0; j < 4; ++j) lane[j] = lane[j] * kPower4 + bytes[i + j];
  return ((lane[0] * kMultiplier + lane[1]) * kMultiplier + lane[2]) * kMultiplier + lane[3];
}

uint64_t RollingHash::Roll(uint64_t hash, uint8_t out, uint8_t in) {
  return hash * kMultiplier + in - out * kPowerBlock;
}

SourceIndex::SourceIndex(const uint8_t* source, uint64_t size, unsigned threads) {
  const uint64_t blocks = size < RollingHash::kBlock ? 0 : (size - RollingHash::kBlock) / kStride + 1;
  if (blocks >= kEmpty) throw std::length_error("source too large to index");
  while ((uint64_t(1) << bits_) < blocks && bits_ < 32) ++bits_;
  slots_.assign(size_t(1) << bits_, kEmpty);
  // The hashes on every thread; then the slots filled from the last block to the first, so
  // that each keeps the earliest block of its hash, on one thread: a store does not wait for
  // its cache line as a load does, and this costs less than the atomic exchange of many.
  std::vector<uint32_t> slotOf(blocks);
  InParallel(blocks, threads, [&](uint64_t first, uint64_t last) {
    for (uint64_t b = first; b < last; ++b)
      slotOf[b] = uint32_t(Slot(RollingHash::Of(source + b * kStride)));
  });
  for (uint64_t b = blocks; b-- > 0;) slots_[slotOf[b]] = uint32_t(b);
}

} // namespace vellisk::patch
