/*
 * Writes PPF 3.0 patches for two images of one size, applies them and proves them. MakePpf walks
 * from difference to difference and emits a header, then records of offset, length and new bytes.
 * ReadPpf does the parsing and bounds checks and yields plain records; ApplyPpf copies those into
 * an image, while CheckPpf compares them against both images and changes nothing.
 */
#include "tools/patch/ppf_patch.h"

#include "tools/patch/common_length.h"

#include <cstring>

namespace vellisk::patch {
namespace {

constexpr char kMagic[] = "PPF30";
constexpr uint8_t kMethodPpf3 = 2;
constexpr uint8_t kImageBin = 0;
constexpr uint8_t kImageGi = 1;             // PrimoDVD's images, whose check stands at 0x80A0
constexpr uint64_t kGiBlockCheckAt = 0x80A0;
// A record's length is a single byte.
constexpr size_t kMostRecord = 255;
// Equal bytes between two changes that are cheaper to carry than a new record's 9-byte head.
constexpr uint64_t kBridge = 9;
constexpr char kFileIdBegin[] = "@BEGIN_FILE_ID.DIZ";

uint64_t FirstDifference(const uint8_t* a, const uint8_t* b, uint64_t from, uint64_t size) {
  return from + CommonLength(a + from, b + from, size - from);
}

} // namespace

std::string MakePpf(const uint8_t* original, const uint8_t* rebuilt, uint64_t size,
                    std::string_view description) {
  std::string ppf(kMagic, 5);
  ppf.push_back(static_cast<char>(kMethodPpf3));
  // Cut or padded to exactly 50 bytes, since ReadPpf finds the fields after it at the fixed
  // positions 56 to 58.
  std::string text(description.substr(0, 50));
  text.resize(50, ' ');
  ppf += text;
  const bool check = size >= kPpfBlockCheckAt + kPpfBlockCheckSize;
  ppf.push_back(static_cast<char>(kImageBin));
  ppf.push_back(check ? 1 : 0);
  ppf.push_back(0); // no undo data
  ppf.push_back(0);
  if (check) ppf.append(reinterpret_cast<const char*>(original + kPpfBlockCheckAt), kPpfBlockCheckSize);

  for (uint64_t at = FirstDifference(original, rebuilt, 0, size); at < size;) {
    // `end` stands one past the last differing byte. With changes at 100 and 105 it goes from 101
    // to 106, and the search gives up at byte 115: one record at 100 of 6 bytes. A gap of nine
    // equal bytes is still bridged, one of ten splits the record.
    uint64_t end = at + 1;
    for (uint64_t k = at + 1; k < size && k - at < kMostRecord; ++k) {
      if (original[k] != rebuilt[k]) end = k + 1;
      else if (k - end >= kBridge) break;
    }
    for (int shift = 0; shift < 64; shift += 8) ppf.push_back(static_cast<char>(at >> shift));
    ppf.push_back(static_cast<char>(end - at));
    ppf.append(reinterpret_cast<const char*>(rebuilt + at), end - at);
    // A run longer than 255 bytes goes on at once in a new record, since the byte at `end` differs
    // too.
    at = FirstDifference(original, rebuilt, end, size);
  }
  return ppf;
}

namespace {

struct Record {
  uint64_t offset;
  size_t length, data; // `data`: where its bytes stand in the patch
};

// The records of `ppf` for an image of `size` bytes whose bytes are `image`, in the patch's
// order, once its header and block check are read; empty when they are, else what is wrong.
std::string ReadPpf(std::string_view ppf, const uint8_t* image, uint64_t size,
                    std::vector<Record>& records) {
  if (ppf.size() < kPpfHeaderSize || ppf.substr(0, 5) != kMagic || uint8_t(ppf[5]) != kMethodPpf3)
    return "not a PPF 3.0 patch";
  const uint8_t type = uint8_t(ppf[56]);
  const bool check = ppf[57] != 0, undo = ppf[58] != 0;
  if (type != kImageBin && type != kImageGi) return "an image type it does not know (" + std::to_string(type) + ")";
  size_t at = kPpfHeaderSize;
  if (check) {
    if (ppf.size() < at + kPpfBlockCheckSize) return "its block check ends early";
    const uint64_t where = type == kImageBin ? kPpfBlockCheckAt : kGiBlockCheckAt;
    if (size < where + kPpfBlockCheckSize ||
        std::memcmp(image + where, ppf.data() + at, kPpfBlockCheckSize) != 0)
      return "the image is not the one the patch was made for: its 1024 bytes at " +
             std::to_string(where) + " differ from the patch's block check";
    at += kPpfBlockCheckSize;
  }
  while (at < ppf.size()) {
    // Tested before the head, or the text would be read as an offset and a length.
    if (ppf.substr(at, sizeof kFileIdBegin - 1) == kFileIdBegin) break; // the optional text at the end
    if (ppf.size() - at < 9) return "a record's head ends early at byte " + std::to_string(at);
    uint64_t offset = 0;
    for (int i = 7; i >= 0; --i) offset = offset << 8 | uint8_t(ppf[at + i]);
    const size_t length = uint8_t(ppf[at + 8]);
    at += 9;
    // With undo data each record carries its new bytes and then as many old ones; the old are
    // stepped over and `data` points to the new.
    if (ppf.size() - at < length * (undo ? 2 : 1)) return "a record's bytes end early at byte " + std::to_string(at);
    // Subtracting keeps the sum from wrapping: in 1000 bytes, offset 998 leaves room for 2, so a
    // length of 3 is refused.
    if (offset > size || length > size - offset)
      return "a record writes at " + std::to_string(offset) + ", past the image's " +
             std::to_string(size) + " bytes";
    records.push_back({offset, length, at});
    at += length * (undo ? 2 : 1);
  }
  return "";
}

} // namespace

// ReadPpf goes through the whole patch first, so a bad record at its end leaves `image` untouched.
std::string ApplyPpf(std::string_view ppf, std::vector<uint8_t>& image) {
  std::vector<Record> records;
  const std::string fault = ReadPpf(ppf, image.data(), image.size(), records);
  if (!fault.empty()) return fault;
  for (const Record& r : records) std::memcpy(image.data() + r.offset, ppf.data() + r.data, r.length);
  return "";
}

// Proves the patch without building the image: the gaps between records must be equal in both
// images, and each record's bytes must be the rebuilt image's. Overlapping or backward records are
// refused, though ApplyPpf takes them.
std::string CheckPpf(std::string_view ppf, const uint8_t* original, const uint8_t* rebuilt,
                     uint64_t size) {
  std::vector<Record> records;
  const std::string fault = ReadPpf(ppf, original, size, records);
  if (!fault.empty()) return fault;
  uint64_t at = 0; // the bytes before it are the rebuilt image's
  for (const Record& r : records) {
    if (r.offset < at) return "its records are not in the order of the image";
    if (CommonLength(original + at, rebuilt + at, r.offset - at) != r.offset - at ||
        std::memcmp(ppf.data() + r.data, rebuilt + r.offset, r.length) != 0)
      return "it makes another image, at byte " + std::to_string(at) + " or after";
    at = r.offset + r.length;
  }
  if (CommonLength(original + at, rebuilt + at, size - at) != size - at)
    return "it makes another image, after byte " + std::to_string(at);
  return "";
}

} // namespace vellisk::patch
