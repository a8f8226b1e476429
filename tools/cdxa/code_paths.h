// The implementations of the sector codes, for the selection in code_paths.cpp. Each accelerated
// one lives in a file compiled for its instruction set and is called only after the processor was
// found to have it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vellisk::cdxa::detail {

using EdcFunction = uint32_t (*)(const uint8_t* data, size_t size);
using EccFunction = void (*)(uint8_t* sector);

struct CodePath {
  const char* name;
  bool (*available)();
  EdcFunction edc;
  EccFunction ecc;
};

// The portable codes; `EdcUpdate` carries on from a remainder, so the faster EDC can hand the
// last bytes to it.
uint32_t EdcUpdate(uint32_t edc, const uint8_t* data, size_t size);
uint32_t EdcPortable(const uint8_t* data, size_t size);
uint32_t EdcClmul(const uint8_t* data, size_t size); // x86 only
void EccPortable(uint8_t* sector);

// The accelerated paths of this processor family, best last (none on other processors).
const CodePath* AcceleratedPaths(size_t& count);

} // namespace vellisk::cdxa::detail
