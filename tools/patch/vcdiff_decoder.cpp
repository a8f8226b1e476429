/*
 * Rebuilds a target from a source and a VCDIFF patch. DecodePatch reads the file header, then
 * calls Window until no patch bytes are left. Window splits one window into its data, instructions
 * and addresses, unpacks the marked ones and lets Run fill the target buffer, which reaches the
 * sink only after its length and any checksum hold. Windows must be taken in order, since the
 * three unpackers carry their streams from one to the next. Faults come back as text, and windows
 * before a faulty one have already been written.
 */
#include "tools/patch/vcdiff_decoder.h"

#include "tools/patch/adler32.h"
#include "tools/patch/address_cache.h"
#include "tools/patch/section_compression.h"
#include "tools/patch/varint.h"
#include "tools/patch/vcdiff_format.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace vellisk::patch {
namespace {

// The most one window may hold: far above what encoders write (xdelta3 at most 16 MiB), low
// enough that a damaged length asks for no absurd allocation.
constexpr uint64_t kMostWindow = uint64_t(1) << 28;

// The reader points into the patch or into `unpacked`, so a Section has to stay where it is once
// Unpack has filled it: a copy's reader would still point into the first one's string.
struct Section {
  ByteReader reader;
  std::string unpacked; // where a packed section is held once unpacked
};

bool Unpack(Section& section, const uint8_t* bytes, uint64_t size, bool packed,
            SectionUnpacker& unpacker) {
  if (!packed) {
    section.reader = ByteReader(bytes, size);
    return true;
  }
  ByteReader in(bytes, size);
  uint64_t rawSize;
  // A packed section opens with its unpacked size. The limit, 4 * 2^28 = 2^30 bytes, is tested
  // before the unpacker allocates that much.
  if (!in.Varint(rawSize) || rawSize > kMostWindow * 4) return false;
  if (!unpacker.Unpack(in.at(), in.left(), rawSize, section.unpacked)) return false;
  section.reader = ByteReader(reinterpret_cast<const uint8_t*>(section.unpacked.data()),
                              section.unpacked.size());
  return true;
}

class Decoder {
public:
  Decoder(const uint8_t* source, uint64_t sourceSize) : source_(source), sourceSize_(sourceSize) {}
  std::string Window(ByteReader& in, bool secondary, const WindowSink& write);

private:
  std::string Run(Section& data, Section& inst, Section& addr);
  bool Copy(uint64_t address, uint64_t size);

  const uint8_t* source_;
  uint64_t sourceSize_;
  const uint8_t* segment_ = nullptr;
  uint64_t segmentSize_ = 0;
  std::vector<uint8_t> target_;
  uint64_t filled_ = 0;
  SectionUnpacker dataStream_, instStream_, addrStream_; // each runs through the windows
};

// Addresses count through the source segment and then on into the window's own bytes. With
// segmentSize_ 100 and filled_ 4, a copy of 6 bytes from 102 reads target bytes 2 and 3, then
// bytes 4 to 7 that it has just written, so a pattern of two bytes comes out three times.
bool Decoder::Copy(uint64_t address, uint64_t size) {
  if (size > target_.size() - filled_) return false;
  uint8_t* to = target_.data() + filled_;
  if (address + size <= segmentSize_) {
    std::memcpy(to, segment_ + address, size);
  } else {
    // Partly or wholly in the window's own bytes, which may be the ones being written: byte
    // by byte, as the format defines an overlapping copy.
    for (uint64_t i = 0; i < size; ++i) {
      const uint64_t at = address + i;
      to[i] = at < segmentSize_ ? segment_[at] : target_[at - segmentSize_];
    }
  }
  filled_ += size;
  return true;
}

std::string Decoder::Run(Section& data, Section& inst, Section& addr) {
  const auto& table = DefaultCodeTable();
  // The cache starts afresh for each window, as it does in Encode: both sides must have seen the
  // same copies for an address to mean the same.
  AddressCache cache;
  while (inst.reader.left() > 0) {
    uint8_t op;
    inst.reader.Byte(op);
    for (const CodeHalf* half : {&table[op].first, &table[op].second}) {
      if (half->type == InstructionType::Noop) continue;
      uint64_t size = half->size;
      // A size of 0 in the table means that the real size follows as a varint among the
      // instructions.
      if (size == 0 && !inst.reader.Varint(size)) return "the instructions end early";
      // Tested before the switch, so that no instruction writes past target_. As filled_ then
      // never exceeds the window's size, the subtraction cannot wrap.
      if (size > target_.size() - filled_) return "an instruction runs past the window's end";
      const uint8_t* bytes;
      switch (half->type) {
      case InstructionType::Add:
        if (!data.reader.Take(size, bytes)) return "the data ends early";
        std::memcpy(target_.data() + filled_, bytes, size);
        filled_ += size;
        break;
      case InstructionType::Run:
        if (!data.reader.Take(1, bytes)) return "the data ends early";
        std::memset(target_.data() + filled_, bytes[0], size);
        filled_ += size;
        break;
      default: {
        uint64_t address;
        // The current position is the segment's length plus the bytes made so far, the same count
        // as `here` in Encode.
        if (!cache.Decode(half->mode, segmentSize_ + filled_, addr.reader, address))
          return "a copy's address is damaged";
        if (!Copy(address, size)) return "a copy runs past the window's end";
      }
      }
    }
  }
  if (filled_ != target_.size()) return "the instructions make less than the window";
  if (data.reader.left() || addr.reader.left()) return "data or addresses are left over";
  return "";
}

std::string Decoder::Window(ByteReader& in, bool secondary, const WindowSink& write) {
  uint8_t indicator;
  if (!in.Byte(indicator)) return "the window's header ends early";
  if (indicator & kWindowTarget) return "it copies from earlier target windows, which this decoder does not read";
  segment_ = nullptr;
  segmentSize_ = 0;
  if (indicator & kWindowSource) {
    uint64_t position;
    if (!in.Varint(segmentSize_) || !in.Varint(position)) return "the window's header ends early";
    // Compared by subtraction because position + segmentSize_ could wrap past 64 bits; the first
    // test keeps the difference from going below zero.
    if (position > sourceSize_ || segmentSize_ > sourceSize_ - position)
      return "it copies from bytes " + std::to_string(position) + " to " +
             std::to_string(position + segmentSize_) + " of an original of " +
             std::to_string(sourceSize_) + " bytes";
    segment_ = source_ + position;
  }
  uint64_t deltaSize, targetSize, dataSize, instSize, addrSize;
  uint8_t delta;
  if (!in.Varint(deltaSize) || deltaSize > in.left()) return "the window ends early";
  // The window gets a reader of its own and `in` steps past it at once, so a wrong length inside
  // cannot reach into the next window.
  ByteReader body(in.at(), deltaSize);
  const uint8_t* skip;
  in.Take(deltaSize, skip);
  if (!body.Varint(targetSize) || !body.Byte(delta) || !body.Varint(dataSize) ||
      !body.Varint(instSize) || !body.Varint(addrSize))
    return "the window's lengths end early";
  if (targetSize > kMostWindow) return "its target of " + std::to_string(targetSize) + " bytes is too large";
  uint32_t check = 0;
  if (indicator & kWindowAdler32) {
    const uint8_t* b;
    if (!body.Take(4, b)) return "the window's check ends early";
    check = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
  }
  if ((delta & 7) && !secondary) return "a section is marked packed in a patch without a compressor";
  const uint8_t *dataBytes, *instBytes, *addrBytes;
  if (!body.Take(dataSize, dataBytes) || !body.Take(instSize, instBytes) ||
      !body.Take(addrSize, addrBytes) || body.left())
    return "the sections do not fill the window";
  Section data, inst, addr;
  // A section that is not marked leaves its kind's stream where it was, which matches the
  // encoder's skipping of small sections.
  if (!Unpack(data, dataBytes, dataSize, delta & kDataCompressed, dataStream_) ||
      !Unpack(inst, instBytes, instSize, delta & kInstCompressed, instStream_) ||
      !Unpack(addr, addrBytes, addrSize, delta & kAddrCompressed, addrStream_))
    return CompressionAvailable() ? "a packed section is damaged"
                                  : "its sections are packed by LZMA, which this build cannot unpack";
  target_.assign(targetSize, 0);
  filled_ = 0;
  std::string fault = Run(data, inst, addr);
  if (!fault.empty()) return fault;
  if ((indicator & kWindowAdler32) && Adler32(target_.data(), target_.size()) != check)
    return "the bytes made differ from the patch's check: the original is not the one it was made from";
  if (!write(target_.data(), target_.size())) return "cannot write";
  return "";
}

} // namespace

namespace {

// `appData` is a view into the patch's bytes and lasts only as long as they do.
struct Header {
  bool secondary = false;
  std::string_view appData;
};

// The file header; empty when it is read, else what is wrong with it.
std::string ReadHeader(ByteReader& in, Header& header) {
  const uint8_t* magic;
  uint8_t indicator;
  if (!in.Take(4, magic) || std::memcmp(magic, kVcdiffMagic, 4) != 0 || !in.Byte(indicator))
    return "not a VCDIFF patch";
  if (indicator & kHeaderSecondary) {
    uint8_t id;
    if (!in.Byte(id)) return "the header ends early";
    if (id != kSecondaryLzma) return "its sections are packed by a compressor other than LZMA";
    header.secondary = true;
  }
  if (indicator & kHeaderCodeTable) return "it carries a code table of its own, which this decoder does not read";
  if (indicator & kHeaderAppData) {
    uint64_t size;
    const uint8_t* data;
    if (!in.Varint(size) || !in.Take(size, data)) return "the header ends early";
    header.appData = std::string_view(reinterpret_cast<const char*>(data), size_t(size));
  }
  return "";
}

} // namespace

std::string DecodePatch(const uint8_t* patch, size_t patchSize, const uint8_t* source,
                        uint64_t sourceSize, const WindowSink& write) {
  ByteReader in(patch, patchSize);
  Header header;
  const std::string fault = ReadHeader(in, header);
  if (!fault.empty()) return fault;
  Decoder decoder(source, sourceSize);
  // Windows are numbered from 0 in the messages. A patch that ends after its header writes nothing
  // and counts as applied.
  for (uint64_t window = 0; in.left() > 0; ++window) {
    const std::string windowFault = decoder.Window(in, header.secondary, write);
    if (!windowFault.empty()) return "window " + std::to_string(window) + ": " + windowFault;
  }
  return "";
}

std::string PatchSourceSha1(const uint8_t* patch, size_t patchSize) {
  ByteReader in(patch, patchSize);
  Header header;
  const std::string_view mark = kSourceSha1Data;
  // The mark tells our application data from any other. Without it, or with a header that cannot
  // be read, the answer is empty.
  if (!ReadHeader(in, header).empty() || header.appData.substr(0, mark.size()) != mark) return "";
  return std::string(header.appData.substr(mark.size()));
}

} // namespace vellisk::patch
