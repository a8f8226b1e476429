#include "fuzz/master_disc/xa_sectors.h"

#include <array>
#include <cstring>

namespace vellisk::fuzzing {

namespace {

// The CRC of CD-ROM's EDC: polynomial x^32 + x^31 + x^16 + x^15 + x^4 + x^3 + x + 1, bits
// reflected, no initial or final inversion.
const std::array<uint32_t, 256>& EdcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t value = i;
      for (int bit = 0; bit < 8; ++bit) value = (value >> 1) ^ ((value & 1) ? 0xD8018001u : 0);
      t[i] = value;
    }
    return t;
  }();
  return table;
}

uint32_t Edc(const uint8_t* bytes, size_t size) {
  uint32_t edc = 0;
  for (size_t i = 0; i < size; ++i) edc = (edc >> 8) ^ EdcTable()[(edc ^ bytes[i]) & 0xFF];
  return edc;
}

void PutLittle32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
}

// Multiplication by x in GF(2^8) with x^8 + x^4 + x^3 + x^2 + 1, and its inverse of (1 + x).
struct Field {
  uint8_t times2[256];
  uint8_t over3[256];
  Field() {
    for (int i = 0; i < 256; ++i) {
      const int doubled = (i << 1) ^ ((i & 0x80) ? 0x11D : 0);
      times2[i] = uint8_t(doubled);
      over3[i ^ doubled] = uint8_t(i);
    }
  }
};

const Field& TheField() {
  static const Field field;
  return field;
}

// One pass of the Reed-Solomon product code over the 2340 bytes from the address on: P with 86
// columns of 24 bytes, Q with 52 diagonals of 43.
void Parity(const uint8_t* from, uint32_t majors, uint32_t minors, uint32_t majorStep,
            uint32_t minorStep, uint8_t* to) {
  const Field& f = TheField();
  const uint32_t size = majors * minors;
  for (uint32_t major = 0; major < majors; ++major) {
    uint32_t index = (major >> 1) * majorStep + (major & 1);
    uint8_t a = 0, b = 0;
    for (uint32_t minor = 0; minor < minors; ++minor) {
      const uint8_t byte = from[index];
      index += minorStep;
      if (index >= size) index -= size;
      a ^= byte;
      b ^= byte;
      a = f.times2[a];
    }
    a = f.over3[f.times2[a] ^ b];
    to[major] = a;
    to[major + majors] = uint8_t(a ^ b);
  }
}

uint8_t Bcd(uint32_t value) { return uint8_t((value / 10) << 4 | (value % 10)); }

} // namespace

void PutSectorHead(uint8_t* raw, uint32_t sector, const SubHeader& head) {
  raw[0] = 0;
  std::memset(raw + 1, 0xFF, 10);
  raw[11] = 0;
  const uint32_t frames = sector + 150;
  raw[12] = Bcd(frames / 4500);
  raw[13] = Bcd(frames / 75 % 60);
  raw[14] = Bcd(frames % 75);
  raw[15] = 2;
  const uint8_t bytes[4] = {head.file, head.channel, head.submode, head.coding};
  std::memcpy(raw + 16, bytes, 4);
  std::memcpy(raw + 20, bytes, 4);
}

void CodeForm1(uint8_t* raw) {
  PutLittle32(raw + 2072, Edc(raw + 16, 2056));
  uint8_t address[4];
  std::memcpy(address, raw + 12, 4);
  std::memset(raw + 12, 0, 4);
  Parity(raw + 12, 86, 24, 2, 86, raw + 2076);
  Parity(raw + 12, 52, 43, 86, 88, raw + 2248);
  std::memcpy(raw + 12, address, 4);
}

void CodeForm2(uint8_t* raw, bool withEdc) {
  PutLittle32(raw + 2348, withEdc ? Edc(raw + 16, 2332) : 0);
}

} // namespace vellisk::fuzzing
