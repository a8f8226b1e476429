// An independent check of Mode 2 raw sectors, written from the CD-ROM definitions and sharing no
// code with the writer: the EDC as a division of the bit stream by
// P(x) = (x^16 + x^15 + x^2 + 1)(x^16 + x^2 + x + 1), and the P and Q parity through their check
// matrices over GF(2^8). Everything bit by bit, slowly and plainly.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vellisk::testing {

enum class SectorVerdict {
  Good,       // sync, address, mode, sub-header and every code hold
  Form2NoEdc, // a Form 2 sector whose EDC field is zero (allowed: "not computed")
  BadSync,
  BadAddress,
  BadMode,
  SubheadersDiffer,
  BadEdc,
  BadEcc,
};

const char* VerdictName(SectorVerdict verdict);

// `sector` counts from the first sector of the data track (address 00:02:00).
SectorVerdict CheckSector(const uint8_t* raw, uint32_t sector);

// True when `size` bytes followed by the four stored EDC bytes divide by P(x).
bool EdcHolds(const uint8_t* covered, size_t size, const uint8_t* stored);

// True when every P and Q vector of a Form 1 sector has zero syndromes.
bool EccHolds(const uint8_t* raw);

} // namespace vellisk::testing
