/*
 * Has no compressor: Pack and Unpack fail at once and leave their output alone, and
 * CompressionAvailable lets the encoder choose unpacked sections beforehand.
 */
#include "tools/patch/section_compression.h"

namespace vellisk::patch {

bool CompressionAvailable() { return false; }

// Empty but defined, because unique_ptr must see a complete type to delete it.
struct SectionPacker::Stream {};
SectionPacker::SectionPacker(int) {}
SectionPacker::~SectionPacker() = default;
bool SectionPacker::Pack(const std::string&, std::string&) { return false; }

struct SectionUnpacker::Stream {};
SectionUnpacker::SectionUnpacker() {}
SectionUnpacker::~SectionUnpacker() = default;
bool SectionUnpacker::Unpack(const uint8_t*, size_t, uint64_t, std::string&) { return false; }

} // namespace vellisk::patch
