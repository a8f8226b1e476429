// Little-endian numbers in byte buffers, least significant byte first: the one definition for the
// disc tools and the table writer. Byte by byte, so a buffer needs no alignment; compilers make a
// single load or store of it.
#pragma once
#include <cstdint>

namespace vellisk::byteorder {

inline void PutLittle16(uint8_t* at, uint16_t value) {
  at[0] = uint8_t(value);
  at[1] = uint8_t(value >> 8);
}

// The low three bytes of value (a 24-bit sector number).
inline void PutLittle24(uint8_t* at, uint32_t value) {
  at[0] = uint8_t(value);
  at[1] = uint8_t(value >> 8);
  at[2] = uint8_t(value >> 16);
}

inline void PutLittle32(uint8_t* at, uint32_t value) {
  PutLittle24(at, value);
  at[3] = uint8_t(value >> 24);
}

inline uint32_t GetLittle32(const uint8_t* at) {
  return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

} // namespace vellisk::byteorder
