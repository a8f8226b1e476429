// A fuzzer's input read byte by byte; past its end every byte reads as 0.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vellisk::fuzzing {

struct InputBytes {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool More() const { return at < size; }
  uint8_t Next() { return at < size ? data[at++] : 0; }
};

} // namespace vellisk::fuzzing
