// The two caches through which VCDIFF writes COPY addresses (RFC 3284, section 5.1): "near"
// holds the last four addresses, "same" the last address seen in each of 768 buckets. Both are
// emptied at the start of every window and updated after every COPY, alike in the encoder and
// the decoder.
#pragma once
#include "tools/patch/code_table.h"
#include "tools/patch/varint.h"

#include <cstdint>
#include <string>

namespace vellisk::patch {

class AddressCache {
public:
  AddressCache() { Reset(); }
  void Reset();

  // Chooses the mode that writes `address` in the fewest bytes at position `here` of the
  // window's address space, appends those bytes to `out`, updates the caches and returns the mode.
  int Encode(uint64_t address, uint64_t here, std::string& out);
  // Reads the address written in `mode`; false when the bytes run out or the address is not
  // before `here`.
  bool Decode(int mode, uint64_t here, ByteReader& in, uint64_t& address);

private:
  void Update(uint64_t address);

  uint64_t near_[kNearSlots];
  int nextSlot_ = 0;
  uint64_t same_[kSameBlocks * 256];
};

} // namespace vellisk::patch
