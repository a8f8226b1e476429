// Error detection (EDC) and correction (ECC) codes of Mode 2 sectors.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// The codes have several implementations that give the same bytes: "portable" on every processor,
// and on x86 "ssse3" and "avx2" (the EDC by carry-less multiplication, the parity 16 or 32 bytes at
// a time) and "vpclmulqdq" (avx2 with two carry-less products to an instruction). The fastest one this processor runs is used, unless the environment variable
// VELLISK_SECTOR_CODES names another.
constexpr const char* kCodePathVariable = "VELLISK_SECTOR_CODES";

// The implementations this processor can run, "portable" first.
std::vector<std::string> AvailableCodePaths();
// Uses the named implementation from now on; false (and nothing changed) when it is not available.
bool UseCodePath(std::string_view name);
const char* ActiveCodePath();
// Empty, or why VELLISK_SECTOR_CODES could not be followed (an unknown or unavailable name).
std::string CodePathWarning();

} // namespace vellisk::cdxa
