// Sizes of the raw CD-ROM sectors that sectrim reads and of the parts it keeps.
#pragma once
#include <cstddef>

namespace vellisk {

constexpr std::size_t kRawSectorSize = 2352;
constexpr std::size_t kDroppedPrefix = 16; // 12-byte sync field and 4-byte header
constexpr std::size_t kKeptSize = 2336;    // Mode 2 sub-header and payload
constexpr std::size_t kRiffHeaderSize = 44;
constexpr std::size_t kHeaderProbeSize =
    20; // read at the start; only the first 4 bytes are examined
constexpr char kRiffSignature[4] = {'R', 'I', 'F', 'F'};

static_assert(kDroppedPrefix + kKeptSize == kRawSectorSize,
              "a raw sector is its prefix and its kept part");
static_assert(sizeof(kRiffSignature) <= kHeaderProbeSize, "the probe must cover the signature");

} // namespace vellisk
