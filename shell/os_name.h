// The operating system's name from its version facts.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace vellisk {

struct OsFacts {
  uint8_t productType; // 1 workstation, 2 domain controller, 3 server
  uint32_t major;
  uint32_t minor;
  uint16_t architecture; // 9 is x64
  bool serverR2;         // GetSystemMetrics(SM_SERVERR2) != 0
  uint16_t suiteMask;
};

// The first matching row of the name table; none when no row matches.
std::optional<std::string> OsNameFor(const OsFacts& facts);

} // namespace vellisk
