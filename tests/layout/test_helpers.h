// What the layout tests share: the check byte worked out independently of the code under test,
// slices of written files, and readable boxes in failure output.
#pragma once
#include "tests/harness/recording_ui.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace vellisk::testing {

using Bytes = std::vector<unsigned char>;

inline uint8_t XorEvery512(const Bytes& bytes) {
  uint8_t check = 0;
  for (size_t i = 0; i < bytes.size(); i += 512) check ^= bytes[i];
  return check;
}

inline Bytes Slice(const Bytes& bytes, size_t at, size_t count) {
  return Bytes(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + count));
}

// Lines joined with carriage return and line feed, each line ended.
inline std::string ListOf(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

inline void PrintTo(const Box& box, std::ostream* out) {
  *out << '"' << box.caption << ": " << box.text << '"';
}

} // namespace vellisk::testing
