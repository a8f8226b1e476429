// PPF 3.0, the patch of an image that keeps its size: a header with a description of 50
// characters, the image's type, and where the image is long enough, the 1024 bytes of the
// original at 0x9320 (the primary descriptor's sector in a raw image) that an applier compares
// before it writes; then records of an offset (64 bits, little-endian), a length of 1 to 255 and
// that many bytes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vellisk::patch {

constexpr size_t kPpfHeaderSize = 60;
constexpr uint64_t kPpfBlockCheckAt = 0x9320; // in a raw image of 2352-byte sectors
constexpr size_t kPpfBlockCheckSize = 1024;

// The patch that turns `original` into `rebuilt`, both of `size` bytes. The description is cut
// to 50 characters and padded with blanks.
std::string MakePpf(const uint8_t* original, const uint8_t* rebuilt, uint64_t size,
                    std::string_view description);

// Applies `ppf` to `image` in place. Empty when done; else what is wrong, the image then left as
// it was (every record is checked before any is written).
std::string ApplyPpf(std::string_view ppf, std::vector<uint8_t>& image);

// Whether `ppf`, applied to `original`, makes `rebuilt` (both of `size` bytes), found without a
// copy of either: empty when it does, else what is wrong.
std::string CheckPpf(std::string_view ppf, const uint8_t* original, const uint8_t* rebuilt,
                     uint64_t size);

} // namespace vellisk::patch
