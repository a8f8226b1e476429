// Adler-32 (RFC 1950), the check that xdelta3 keeps of each target window.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vellisk::patch {

uint32_t Adler32(const uint8_t* bytes, size_t size);

} // namespace vellisk::patch
