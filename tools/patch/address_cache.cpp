/*
 * Turns COPY addresses into a mode and a few bytes, and back, by way of recently used addresses.
 * Encode and Decode both finish with the same Update, so two caches that start from Reset and
 * handle the same addresses in the same order stay equal; the modes and bytes can be read back
 * only under that condition.
 */
#include "tools/patch/address_cache.h"

namespace vellisk::patch {

void AddressCache::Reset() {
  for (auto& a : near_) a = 0;
  for (auto& a : same_) a = 0;
  nextSlot_ = 0;
}

void AddressCache::Update(uint64_t address) {
  near_[nextSlot_] = address;
  nextSlot_ = (nextSlot_ + 1) % kNearSlots;
  same_[address % (kSameBlocks * 256)] = address;
}

int AddressCache::Encode(uint64_t address, uint64_t here, std::string& out) {
  // Address 600 falls in bucket 600; a hit there gives mode 2 + 4 + 2 = 8 and byte 88.
  const uint64_t bucket = address % (kSameBlocks * 256);
  if (same_[bucket] == address) {
    out.push_back(static_cast<char>(bucket % 256));
    Update(address);
    return 2 + kNearSlots + int(bucket / 256);
  }
  int mode = 0;
  uint64_t value = address;
  // `address` must lie before `here`, or the subtraction wraps.
  if (here - address < value) {
    mode = 1;
    value = here - address;
  }
  for (int slot = 0; slot < kNearSlots; ++slot) {
    if (address >= near_[slot] && address - near_[slot] < value) {
      mode = 2 + slot;
      value = address - near_[slot];
    }
  }
  PutVarint(out, value);
  Update(address);
  return mode;
}

bool AddressCache::Decode(int mode, uint64_t here, ByteReader& in, uint64_t& address) {
  if (mode >= 2 + kNearSlots) {
    uint8_t byte;
    if (!in.Byte(byte)) return false;
    address = same_[(mode - 2 - kNearSlots) * 256 + byte];
  } else {
    uint64_t value;
    if (!in.Varint(value)) return false;
    if (mode == 0) {
      address = value;
    } else if (mode == 1) {
      if (value > here) return false;
      address = here - value;
    } else {
      address = near_[mode - 2] + value;
    }
  }
  if (address >= here) return false;
  Update(address);
  return true;
}

} // namespace vellisk::patch
