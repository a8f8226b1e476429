// Error detection (EDC) and correction (ECC) codes of Mode 2 sectors.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vellisk::cdxa {

// The CD-ROM EDC: CRC-32 of polynomial 0x8001801B taken least significant bit first, start value
// 0, no final inversion; stored little-endian after the bytes it covers.
uint32_t ComputeEdc(const uint8_t* data, size_t size);

// The P and Q parity of a Form 1 raw sector (2352 bytes), computed over bytes 12 to 2075 with the
// four header bytes taken as zero, so a Mode 2 sector keeps its codes wherever it is placed.
// Writes bytes 2076 to 2351.
void ComputeEcc(uint8_t* sector);

// A raw sector whose sync, header, sub-header and user data are in place gets its codes.
void EncodeForm1(uint8_t* sector); // EDC over bytes 16-2071 at 2072, then P and Q
void EncodeForm2(uint8_t* sector); // EDC over bytes 16-2347 at 2348

} // namespace vellisk::cdxa
