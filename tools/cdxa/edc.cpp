/*
 * Computes the EDC, a 32-bit remainder over a sector's bytes, with look-up tables built at compile
 * time, and fills in the check fields of Form 1 and Form 2 sectors. EdcUpdate takes the remainder
 * so far and returns the new one, so data may be fed in pieces as long as they come in order; the
 * folding code finishes its last bytes this way. A fresh computation starts from 0, and the result
 * is not inverted.
 */
#include "tools/cdxa/code_paths.h"
#include "tools/cdxa/sector_codes.h"

#include "byteorder/little_endian.h"
#include "tools/cdxa/sector_format.h"

#include <array>
#include <cstring>

namespace vellisk::cdxa {

namespace {

constexpr uint32_t kReflectedPolynomial = 0xD8018001; // 0x8001801B with its bits reversed

using EdcTables = std::array<std::array<uint32_t, 256>, 8>;

// Table k advances the remainder over a byte followed by k zero bytes, so eight bytes are folded in
// with eight look-ups and no dependency between them.
constexpr EdcTables MakeTables() {
  EdcTables tables{};
  for (uint32_t value = 0; value < 256; ++value) {
    uint32_t remainder = value;
    for (int bit = 0; bit < 8; ++bit)
      remainder = (remainder >> 1) ^ ((remainder & 1) ? kReflectedPolynomial : 0);
    tables[0][value] = remainder;
  }
  for (size_t k = 1; k < 8; ++k)
    for (uint32_t value = 0; value < 256; ++value) {
      const uint32_t previous = tables[k - 1][value];
      // One more zero byte: the low byte leaves the remainder and table 0 supplies what it leaves
      // behind.
      tables[k][value] = (previous >> 8) ^ tables[0][previous & 0xFF];
    }
  return tables;
}

constexpr EdcTables kTables = MakeTables();

} // namespace

namespace detail {

uint32_t EdcUpdate(uint32_t edc, const uint8_t* data, size_t size) {
  const auto& t = kTables;
  for (; size >= 8; size -= 8, data += 8) {
    // The remainder is 32 bits wide, so it enters the first four bytes alone. Byte 0 has seven
    // bytes after it and uses t[7]; byte 7 has none and uses t[0].
    const uint32_t low = edc ^ byteorder::GetLittle32(data);
    const uint32_t high = byteorder::GetLittle32(data + 4);
    edc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
          t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^
          t[0][high >> 24];
  }
  for (; size > 0; --size, ++data) edc = (edc >> 8) ^ t[0][(edc ^ *data) & 0xFF];
  return edc;
}

uint32_t EdcPortable(const uint8_t* data, size_t size) { return EdcUpdate(0, data, size); }

} // namespace detail

void EncodeForm1(uint8_t* sector) {
  byteorder::PutLittle32(sector + kForm1EdcOffset,
                         ComputeEdc(sector + kSubheaderOffset, kForm1EdcOffset - kSubheaderOffset));
  // Must follow the EDC, because the parity of a Form 1 sector covers the EDC field too.
  ComputeEcc(sector);
}

void EncodeForm2(uint8_t* sector) {
  byteorder::PutLittle32(sector + kForm2EdcOffset,
                         ComputeEdc(sector + kSubheaderOffset, kForm2EdcOffset - kSubheaderOffset));
}

} // namespace vellisk::cdxa
