/*
 * Opens a version 5 CHD of a CD, checks its header, map and track list, and then decodes single
 * hunks on demand. Open sets the sizes first, because ReadMap allocates by them and ReadTracks
 * measures the tracks against them. ReadMap turns both forms of the map into one list of entries,
 * in which run codes and relative references are already resolved. ReadHunk looks up an entry
 * there, follows copies to the hunk that holds the bytes, has Decode unpack them and compares the
 * CRC where the map gave one. Once Open has returned, reading hunks leaves the object's members as
 * they are.
 */
#include "tools/ripcd/chd_file.h"

#include "discrules/path_form.h"
#include "tools/cdxa/sector_codes.h"
#include "tools/ripcd/chd_codecs.h"
#include "tools/ripcd/chd_map_codes.h"
#include "tools/ripcd/path_names.h"
#include "tools/ripcd/rip_error.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>

namespace vellisk::ripcd {

namespace {

constexpr size_t kHeaderBytes = 124;
constexpr uint32_t kSectorBytes = 2352, kSubcodeBytes = 96;
// Bounds the walk along the metadata chain, whose links come from the file and could lead back to
// an earlier entry.
constexpr int kMostMetadata = 1000;
// A CD's disc time ends before 100:00:00; each track of up to 99 may be padded by up to 3 frames.
constexpr uint64_t kMostCdFrames = 100 * 60 * 75 + 99 * 3;
constexpr uint8_t kSync[12] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr int kMostSelfSteps = 64; // a hunk that copies one that copies one ...

// The map's kinds of hunk.
enum : uint8_t {
  // Kinds 0 to 3 double as the index into codecs_ of the codec that packed the hunk.
  kCodec0 = 0,
  kCodec3 = 3,
  kNone = 4,
  kSelf = 5,
  kParent = 6,
  // Kinds 7 to 13 occur only in the coded map: ReadMap replaces them, so map_ holds a codec's
  // number, kNone, kSelf, kParent or kZeros.
  kRleSmall = 7,
  kRleLarge = 8,
  kSelf0 = 9,
  kSelf1 = 10,
  kParentSelf = 11,
  kParent0 = 12,
  kParent1 = 13,
  kZeros = 255 // ours: a hunk an uncompressed map leaves out
};

// Packs the letters in the order Be reads them from the file, so that the two compare directly:
// Tag("CHT2") is 0x43485432.
constexpr uint32_t Tag(const char (&text)[5]) {
  return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 |
         uint32_t(uint8_t(text[2])) << 8 | uint8_t(text[3]);
}

// Reads a big-endian number of up to 8 bytes: 0x09, 0x90 gives 9 * 256 + 144 = 2448.
uint64_t Be(const uint8_t* at, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value = value << 8 | at[i];
  return value;
}

// A tag comes from the file and may hold anything, so bytes outside printable ASCII are shown as
// '?' in messages.
std::string TagText(uint32_t tag) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = char(tag >> shift);
    text += c >= 0x20 && c < 0x7F ? c : '?';
  }
  return text;
}

struct CodecName {
  uint32_t tag;
  const char* name;
};
constexpr CodecName kCodecNames[] = {
    {Tag("cdzl"), "CD Deflate"}, {Tag("cdlz"), "CD LZMA"},   {Tag("cdfl"), "CD FLAC"},
    {Tag("zlib"), "Deflate"},    {Tag("lzma"), "LZMA"},      {Tag("huff"), "Huffman"},
    {Tag("flac"), "FLAC"},       {Tag("zstd"), "Zstandard"}, {Tag("cdzs"), "CD Zstandard"},
};

std::string CodecOf(uint32_t tag) {
  for (const CodecName& codec : kCodecNames)
    if (codec.tag == tag) return std::string(codec.name) + " (" + TagText(tag) + ")";
  return "\"" + TagText(tag) + "\"";
}

// "TRACK:2 TYPE:AUDIO ..." as its fields.
std::map<std::string, std::string> Fields(const std::string& text) {
  // Each word is split at its first colon; a word without one is dropped, and a key given twice
  // keeps its later value.
  std::map<std::string, std::string> fields;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    const size_t colon = word.find(':');
    if (colon != std::string::npos) fields[word.substr(0, colon)] = word.substr(colon + 1);
  }
  return fields;
}

// False when the field is malformed, or missing without being optional. A missing optional field
// leaves `value` alone, so the caller's default of 0 stands. At most nine digits are taken:
// 999999999 still fits 32 bits, and std::stoul cannot throw.
bool Number(const std::map<std::string, std::string>& fields, const char* key, uint32_t& value) {
  const auto it = fields.find(key);
  if (it == fields.end()) return key[0] == 'P'; // PREGAP and POSTGAP may be missing
  if (it->second.empty() || it->second.size() > 9 ||
      it->second.find_first_not_of("0123456789") != std::string::npos)
    return false;
  value = uint32_t(std::stoul(it->second));
  return true;
}

} // namespace

std::string ChdConversionCommand(const std::string& path) {
  return "chdman extractcd -i \"" + path + "\" -o \"" + StemOf(path) + ".cue\"";
}

// The checks run from the outside in: the file's length, the magic, the version, the parent, then
// the sizes. The version comes before the other fields because their places are those of version
// 5. The sizes must be bounded before ReadMap, which allocates an entry for each hunk they imply.
std::unique_ptr<ChdFile> ChdFile::Open(const std::string& path) {
  std::unique_ptr<ChdFile> chd(new ChdFile);
  chd->path_ = path;
  toolsystem::DataFileFault fault;
  chd->file_ =
      toolsystem::FileHandle(toolsystem::OpenDataFile(discrules::SystemPathOf(path), fault));
  if (!chd->file_) throw RipError(toolsystem::DataFileProblem(fault, path) + ": no disc image");
  chd->fileSize_ = toolsystem::LookAt(discrules::SystemPathOf(path)).size;
  uint8_t header[kHeaderBytes];
  if (chd->fileSize_ < kHeaderBytes)
    throw RipError(path + " is cut short: it ends inside the CHD header");
  chd->ReadBytes(0, header, kHeaderBytes, "its header");
  if (std::memcmp(header, "MComprHD", 8) != 0)
    throw RipError(path + " is no CHD: it does not begin with \"MComprHD\"");
  const uint32_t version = uint32_t(Be(header + 12, 4));
  if (version != 5)
    throw RipError(path + " is a CHD of version " + std::to_string(version) +
                   ": ripcd reads version 5; convert it with chdman copy -i \"" + path +
                   "\" -o new.chd, or to a cue sheet with " + ChdConversionCommand(path));
  bool parent = false;
  // Any byte set in the parent's SHA-1 marks a CHD that depends on another file.
  for (int i = 0; i < 20; ++i) parent |= header[104 + i] != 0;
  if (parent)
    throw RipError(path +
                   " is a CHD with a parent: some of its hunks are only in the parent CHD, "
                   "which ripcd does not read; make a whole one with chdman copy -i \"" +
                   path + "\" -ip PARENT.chd -o whole.chd");
  for (int i = 0; i < 4; ++i) chd->codecs_[i] = uint32_t(Be(header + 16 + 4 * i, 4));
  const uint64_t logical = Be(header + 32, 8);
  const uint64_t mapOffset = Be(header + 40, 8);
  const uint64_t metaOffset = Be(header + 48, 8);
  chd->hunkBytes_ = uint32_t(Be(header + 56, 4));
  chd->unitBytes_ = uint32_t(Be(header + 60, 4));
  // A hunk is a whole number of frames, for instance 8 * 2448 = 19584 bytes. The upper bound also
  // keeps hunkBytes_ within the three bytes that ReadMap lays out for a length.
  if (chd->unitBytes_ != kChdFrameBytes || chd->hunkBytes_ == 0 ||
      chd->hunkBytes_ % kChdFrameBytes != 0 || chd->hunkBytes_ > (1u << 24))
    throw RipError(path + " is no CHD of a CD: its units are " + std::to_string(chd->unitBytes_) +
                   " bytes and its hunks " + std::to_string(chd->hunkBytes_) +
                   ", not frames of 2448");
  // Bounding the quotient keeps the hunk count far inside 32 bits and the map's buffers at a
  // reasonable size.
  if (logical == 0 || logical / chd->hunkBytes_ >= (1u << 24))
    throw RipError(path + " holds no CD: its logical size is " + std::to_string(logical) +
                   " bytes");
  // Hunks the map leaves out or copies cost the file nothing: the size is bounded by the disc's.
  if (logical / kChdFrameBytes > kMostCdFrames + chd->hunkBytes_ / kChdFrameBytes)
    throw RipError(path + " holds no CD: its logical size of " + std::to_string(logical) +
                   " bytes is more than a CD of 100 minutes holds");
  // Rounded up, as the last hunk may be only partly used: 20000 logical bytes in hunks of 19584
  // make 2 hunks.
  chd->hunkCount_ = uint32_t((logical + chd->hunkBytes_ - 1) / chd->hunkBytes_);
  chd->logicalBytes_ = logical;
  std::memcpy(chd->dataSha1_, header + 64, 20);
  chd->ReadMap(mapOffset, chd->codecs_);
  chd->ReadTracks(metaOffset);
  return chd;
}

void ChdFile::Within(uint64_t offset, uint64_t size, const std::string& what) const {
  // Compared by subtraction because both values can come from the file: offset + size could wrap
  // past 64 bits and look small.
  if (offset > fileSize_ || size > fileSize_ - offset)
    throw RipError(path_ + " is cut short: " + what + " lies past its end (" +
                   std::to_string(fileSize_) + " bytes)");
}

void ChdFile::ReadBytes(uint64_t offset, uint8_t* into, size_t size,
                        const std::string& what) const {
  Within(offset, size, what);
  if (size > 0 && !toolsystem::ReadAt(file_.get(), offset, into, size))
    throw RipError("cannot read " + path_ + " at byte " + std::to_string(offset));
}

// Fills map_ with one entry for each hunk. The compressed form is a single bit stream holding the
// code tree, then the kinds of all hunks, then the fields of each hunk in turn, so it takes two
// passes that must read in exactly this order. The CRC is compared last, over the resolved
// entries.
void ChdFile::ReadMap(uint64_t mapOffset, const uint32_t codecs[4]) {
  map_.assign(hunkCount_, MapEntry{});
  // An empty first codec slot means the plain map, which has no CRCs; ReadHunk consults this flag
  // before it compares one.
  compressedMap_ = codecs[0] != 0;
  if (!compressedMap_) {
    Within(mapOffset, uint64_t(hunkCount_) * 4, "its hunk map");
    std::vector<uint8_t> raw(size_t(hunkCount_) * 4);
    ReadBytes(mapOffset, raw.data(), raw.size(), "its hunk map");
    for (uint32_t hunk = 0; hunk < hunkCount_; ++hunk) {
      // The plain map counts offsets in hunks: a 3 with hunks of 19584 bytes is byte 58752. Zero
      // marks a hunk that is not stored and reads as zeros.
      const uint64_t at = Be(&raw[size_t(hunk) * 4], 4);
      map_[hunk] =
          at == 0 ? MapEntry{kZeros, 0, 0, 0} : MapEntry{kNone, hunkBytes_, at * hunkBytes_, 0};
    }
    return;
  }
  uint8_t head[16];
  ReadBytes(mapOffset, head, sizeof(head), "its hunk map");
  const uint32_t mapBytes = uint32_t(Be(head, 4));
  // Where the first stored hunk begins. Stored hunks follow each other without gaps, so the map
  // gives only lengths and the offsets are summed up below.
  uint64_t offset = Be(head + 4, 6);
  const uint16_t mapCrc = uint16_t(Be(head + 10, 2));
  const unsigned lengthBits = head[12], selfBits = head[13], parentBits = head[14];
  if (lengthBits > 32 || selfBits > 32 || parentBits > 32)
    throw RipError(path_ + ": its hunk map is damaged (fields of more than 32 bits)");
  Within(mapOffset + 16, mapBytes, "its hunk map");
  std::vector<uint8_t> packed(mapBytes);
  ReadBytes(mapOffset + 16, packed.data(), packed.size(), "its hunk map");
  MapBits bits(packed.data(), packed.size());
  MapHuffman kinds(16, 8);
  if (!kinds.ReadTree(bits))
    throw RipError(path_ + ": its hunk map is damaged (no code of its kinds)");
  uint8_t last = 0;
  uint32_t repeat = 0;
  // First pass: kinds only. A run that reaches past the last hunk simply ends with the map.
  for (MapEntry& entry : map_) {
    if (repeat > 0) {
      entry.kind = last;
      --repeat;
      continue;
    }
    const unsigned kind = kinds.Decode(bits);
    // The run code's own hunk takes the last kind too, and `repeat` counts the hunks after it. A
    // small run followed by 1 sets repeat to 3, so four hunks share the kind.
    if (kind == kRleSmall) {
      entry.kind = last;
      repeat = 2 + kinds.Decode(bits);
    } else if (kind == kRleLarge) {
      entry.kind = last;
      // The high half is read in a statement of its own, because the order of two Decode calls
      // within one expression would not be fixed. Halves of 1 and 4 give 2 + 16 + 16 + 4 = 38
      // further hunks.
      repeat = 2 + 16 + (kinds.Decode(bits) << 4);
      repeat += kinds.Decode(bits);
    } else {
      entry.kind = last = uint8_t(kind);
    }
  }
  // Second pass: the fields. These two remember the last reference of each sort, which the short
  // kinds repeat or advance; lastSelf counts hunks, lastParent counts units.
  uint64_t lastSelf = 0, lastParent = 0;
  const uint32_t unitsPerHunk = hunkBytes_ / unitBytes_;
  for (uint32_t hunk = 0; hunk < hunkCount_; ++hunk) {
    MapEntry& entry = map_[hunk];
    switch (entry.kind) {
    case 0:
    case 1:
    case 2:
    case 3:
      // The length must be read before the CRC, as that is their order in the stream.
      entry.length = bits.Read(lengthBits);
      entry.offset = offset;
      offset += entry.length;
      entry.crc = uint16_t(bits.Read(16));
      break;
    case kNone:
      // A hunk stored as it is has no length in the stream, only its CRC.
      entry.length = hunkBytes_;
      entry.offset = offset;
      offset += hunkBytes_;
      entry.crc = uint16_t(bits.Read(16));
      break;
    // Here the offset is the number of the hunk to copy, not a place in the file. No CRC is read;
    // ReadHunk uses that of the hunk it arrives at.
    case kSelf: entry.offset = lastSelf = bits.Read(selfBits); break;
    case kParent: entry.offset = lastParent = bits.Read(parentBits); break;
    // After a reference to hunk 40, kSelf1 means hunk 41, and a kSelf0 that follows means 41
    // again.
    case kSelf1: ++lastSelf; [[fallthrough]];
    case kSelf0:
      entry.kind = kSelf;
      entry.offset = lastSelf;
      break;
    case kParentSelf:
      entry.kind = kParent;
      // The same place in the parent, in units: hunk 5 with 8 units to a hunk is unit 40.
      entry.offset = lastParent = uint64_t(hunk) * unitsPerHunk;
      break;
    case kParent1: lastParent += unitsPerHunk; [[fallthrough]];
    case kParent0:
      entry.kind = kParent;
      entry.offset = lastParent;
      break;
    // Run codes are never stored as a kind, so what arrives here is a value above 13.
    default:
      throw RipError(path_ + ": its hunk map is damaged (hunk " + std::to_string(hunk) +
                     " of an unknown kind " + std::to_string(entry.kind) + ")");
    }
  }
  // One test after both passes is enough, since nothing has yet been read from the file by the
  // values decoded above.
  if (bits.overran()) throw RipError(path_ + ": its hunk map is cut short");
  // The map's own CRC covers each hunk's 12 bytes as the writer laid them out.
  std::vector<uint8_t> laid(size_t(hunkCount_) * 12);
  // The kinds go in as resolved, kSelf rather than kSelf0 or kSelf1, so this has to follow the
  // second pass. Copied hunks have a length and CRC of 0.
  for (uint32_t hunk = 0; hunk < hunkCount_; ++hunk) {
    uint8_t* at = &laid[size_t(hunk) * 12];
    const MapEntry& entry = map_[hunk];
    at[0] = entry.kind;
    for (int i = 0; i < 3; ++i) at[1 + i] = uint8_t(entry.length >> (16 - 8 * i));
    for (int i = 0; i < 6; ++i) at[4 + i] = uint8_t(entry.offset >> (40 - 8 * i));
    at[10] = uint8_t(entry.crc >> 8);
    at[11] = uint8_t(entry.crc);
  }
  if (Crc16(laid.data(), laid.size()) != mapCrc)
    throw RipError(path_ + ": its hunk map is damaged (its CRC does not match)");
}

// Walks the metadata chain and collects a ChdTrack from each track entry, skipping entries with
// other tags. Then it sorts the tracks, gives each its first frame and compares the end of the
// last with the hunks. The frame positions depend on hunkBytes_ and hunkCount_ only in that final
// comparison.
void ChdFile::ReadTracks(uint64_t metaOffset) {
  int count = 0;
  // An offset of 0 ends the chain; when the header itself gives 0, no track is found and the CHD
  // is refused below.
  for (uint64_t at = metaOffset; at != 0; ++count) {
    if (count == kMostMetadata) throw RipError(path_ + ": its metadata runs in a loop");
    uint8_t head[16];
    ReadBytes(at, head, sizeof(head), "its metadata");
    const uint32_t tag = uint32_t(Be(head, 4));
    // The length has three bytes; the byte before it, at offset 4, is not used.
    const uint32_t length = uint32_t(Be(head + 5, 3));
    const uint64_t next = Be(head + 8, 8);
    if (tag == Tag("CHGD")) throw RipError(path_ + " holds a GD-ROM, no PlayStation disc");
    if (tag == Tag("CHT2") || tag == Tag("CHTR")) {
      Within(at + 16, length, "its metadata");
      std::string text(length, '\0');
      ReadBytes(at + 16, reinterpret_cast<uint8_t*>(text.data()), length, "its metadata");
      // Cuts the text at its first zero byte, so that a terminator stored with it does not become
      // part of the last field.
      text = text.c_str();
      const auto fields = Fields(text);
      ChdTrack track;
      uint32_t number = 0;
      if (!Number(fields, "TRACK", number) || !Number(fields, "FRAMES", track.frames) ||
          !Number(fields, "PREGAP", track.pregap) || !Number(fields, "POSTGAP", track.postgap) ||
          number < 1 || number > 99 || fields.count("TYPE") == 0)
        throw RipError(path_ + ": a track's metadata is not understood: \"" + text + "\"");
      track.number = int(number);
      const std::string type = fields.at("TYPE");
      if (type == "AUDIO")
        track.audio = true;
      else if (type != "MODE2_RAW")
        throw RipError(path_ + ": track " + std::to_string(number) + " is " + type +
                       ": ripcd reads raw Mode 2 data tracks (MODE2_RAW) and audio tracks");
      const auto pregapType = fields.find("PGTYPE");
      // A leading V in PGTYPE says that the pregap's frames are stored and counted in FRAMES;
      // otherwise the pregap is only a length.
      track.pregapHeld =
          pregapType != fields.end() && !pregapType->second.empty() && pregapType->second[0] == 'V';
      if (track.frames == 0)
        throw RipError(path_ + ": track " + std::to_string(number) + " holds no frames");
      if (track.pregapHeld && track.pregap > track.frames)
        throw RipError(path_ + ": track " + std::to_string(number) +
                       "'s pregap is longer than the track");
      tracks_.push_back(track);
    }
    at = next;
  }
  if (tracks_.empty()) throw RipError(path_ + " names no tracks: no CHD of a CD");
  // The entries may come in any order, while the frames are laid out by track number. Sorting also
  // puts duplicates side by side for the next check.
  std::sort(tracks_.begin(), tracks_.end(),
            [](const ChdTrack& a, const ChdTrack& b) { return a.number < b.number; });
  for (size_t i = 1; i < tracks_.size(); ++i)
    if (tracks_[i].number == tracks_[i - 1].number)
      throw RipError(path_ + ": its metadata gives track " + std::to_string(tracks_[i].number) +
                     " twice");
  uint64_t frame = 0;
  for (ChdTrack& track : tracks_) {
    track.firstFrame = frame;
    // 567 frames leave 3 over, so 1 is added and the next track begins at 568. The outer remainder
    // turns the 4 of an exact multiple into 0.
    frame += track.frames + (4 - track.frames % 4) % 4; // each track padded to four frames
  }
  // Only the last track's own frames must be there; its padding may be absent.
  if (tracks_.back().firstFrame + tracks_.back().frames >
      uint64_t(hunkCount_) * (hunkBytes_ / kChdFrameBytes))
    throw RipError(path_ + ": its tracks hold more frames than its hunks");
}

std::string ChdFile::HunkProblem(uint32_t hunk, const std::string& what) const {
  return path_ + ": hunk " + std::to_string(hunk) + " of " + std::to_string(hunkCount_) + " " +
         what;
}

// Unpacks one stored hunk into `out`, which must have room for hunkBytes_. The plain codecs give
// the hunk in one stream. The CD codecs pack all sectors together and all sub-code together, so
// both are unpacked apart and then woven back into frames. The CRC is left to ReadHunk.
void ChdFile::Decode(uint32_t hunk, uint32_t codec, const std::vector<uint8_t>& in,
                     uint8_t* out) const {
  const bool cd = codec == Tag("cdzl") || codec == Tag("cdlz") || codec == Tag("cdfl");
  const bool lzma = codec == Tag("cdlz") || codec == Tag("lzma");
  const bool flac = codec == Tag("cdfl");
  if ((lzma && !LzmaAvailable()) || (flac && !FlacAvailable()))
    throw RipError(HunkProblem(hunk, "is compressed with " + CodecOf(codec) +
                                         ", which this build of ripcd cannot read (no " +
                                         (lzma ? "LZMA" : "FLAC") +
                                         " library): convert the CHD to a cue sheet with " +
                                         ChdConversionCommand(path_) + " and rip that"));
  // An empty codec slot that a hunk refers to is refused here as well.
  if (!cd && codec != Tag("zlib") && codec != Tag("lzma"))
    throw RipError(HunkProblem(hunk, "is compressed with " + CodecOf(codec) +
                                         ", which ripcd does not read: convert the CHD to a cue "
                                         "sheet with " +
                                         ChdConversionCommand(path_) + " and rip that"));
  const auto cut = [&] {
    return RipError(HunkProblem(hunk, "is damaged: its " + CodecOf(codec) +
                                          " stream ends early or does not decode"));
  };
  if (!cd) {
    if (!(lzma ? InflateLzma(in.data(), in.size(), out, hunkBytes_)
               : InflateRaw(in.data(), in.size(), out, hunkBytes_)))
      throw cut();
    return;
  }
  const uint32_t frames = hunkBytes_ / kChdFrameBytes;
  std::vector<uint8_t> sectors(size_t(frames) * kSectorBytes),
      subcode(size_t(frames) * kSubcodeBytes);
  size_t subcodeAt = 0;
  const uint8_t* eccBits = nullptr;
  if (flac) {
    // A FLAC hunk begins directly with its frames and stores no length for them; the decoder
    // reports where they ended, which is where the sub-code starts.
    if (!InflateFlac(in.data(), in.size(), sectors.data(), sectors.size(), subcodeAt)) throw cut();
  } else {
    // In front of the sectors lie one bit for each frame, then the length of their stream. With 8
    // frames in 19584 bytes that is 1 byte and 2 bytes, so the stream begins at byte 3.
    const size_t eccBytes = (frames + 7) / 8, lengthBytes = hunkBytes_ < 65536 ? 2 : 3;
    if (in.size() < eccBytes + lengthBytes) throw cut();
    eccBits = in.data();
    const size_t baseBytes = size_t(Be(in.data() + eccBytes, int(lengthBytes)));
    const uint8_t* base = in.data() + eccBytes + lengthBytes;
    // The subtraction cannot wrap, as the input was found to hold both fields.
    if (baseBytes > in.size() - eccBytes - lengthBytes) throw cut();
    if (!(lzma ? InflateLzma(base, baseBytes, sectors.data(), sectors.size())
               : InflateRaw(base, baseBytes, sectors.data(), sectors.size())))
      throw cut();
    subcodeAt = eccBytes + lengthBytes + baseBytes;
  }
  // The sub-code is raw deflate whichever CD codec packed the sectors. The first test keeps the
  // remaining length from wrapping.
  if (subcodeAt > in.size() ||
      !InflateRaw(in.data() + subcodeAt, in.size() - subcodeAt, subcode.data(), subcode.size()))
    throw cut();
  // Puts each sector in front of its sub-code: frame 1 goes to byte 2448 of the hunk and its
  // sub-code to byte 4800.
  for (uint32_t frame = 0; frame < frames; ++frame) {
    uint8_t* sector = out + size_t(frame) * kChdFrameBytes;
    std::memcpy(sector, &sectors[size_t(frame) * kSectorBytes], kSectorBytes);
    // The bits count from the lowest: frame 10 is bit 2 of byte 1. FLAC hunks have none, hence the
    // null test.
    if (eccBits && (eccBits[frame / 8] >> (frame % 8) & 1)) {
      // The writer left out the sync field and the parity of a sector whose parity it could make
      // again: a Form 1 sector's, over its header taken as zero.
      if (sector[15] != 2)
        throw RipError(HunkProblem(hunk, "holds a Mode " + std::to_string(sector[15]) +
                                             " sector: no PlayStation sector"));
      std::memcpy(sector, kSync, sizeof(kSync));
      cdxa::ComputeEcc(sector);
    }
    std::memcpy(out + size_t(frame) * kChdFrameBytes + kSectorBytes,
                &subcode[size_t(frame) * kSubcodeBytes], kSubcodeBytes);
  }
}

// Needs hunk < hunkCount(), which is not tested here. Problems with a reference name the hunk
// asked for; problems with the stored bytes name the hunk that holds them. `into` can be reused
// from call to call, since each path overwrites it whole.
void ChdFile::ReadHunk(uint32_t hunk, std::vector<uint8_t>& into) const {
  into.resize(hunkBytes_);
  uint32_t at = hunk;
  // Follows copies to a hunk that is not one. A hunk copying itself is caught at once, and a
  // longer circle by the limit on steps.
  for (int step = 0; map_[at].kind == kSelf; ++step) {
    if (step == kMostSelfSteps || map_[at].offset >= hunkCount_ || map_[at].offset == at)
      throw RipError(HunkProblem(hunk, "is damaged: it copies a hunk that is not there"));
    at = uint32_t(map_[at].offset);
  }
  const MapEntry& entry = map_[at];
  if (entry.kind == kParent)
    throw RipError(HunkProblem(hunk, "is its parent CHD's, which ripcd does not read"));
  if (entry.kind == kZeros) {
    std::fill(into.begin(), into.end(), 0);
    return;
  }
  // Tested here too, although ReadBytes would do so, to name the hunk and to do it before a buffer
  // of that length is made.
  if (entry.offset > fileSize_ || entry.length > fileSize_ - entry.offset)
    throw RipError(HunkProblem(at, "lies past the file's end: the CHD is cut short"));
  std::vector<uint8_t> stored(entry.length);
  ReadBytes(entry.offset, stored.data(), stored.size(), "hunk " + std::to_string(at));
  if (entry.kind == kNone) {
    if (stored.size() != hunkBytes_) throw RipError(HunkProblem(at, "is damaged"));
    std::copy(stored.begin(), stored.end(), into.begin());
  } else {
    // Only kinds 0 to 3 are left at this point, so the index stays inside codecs_.
    Decode(at, codecs_[entry.kind], stored, into.data());
  }
  // The CRC covers the decoded hunk, including the sync fields and parity that Decode put back.
  if (compressedMap_ && Crc16(into.data(), into.size()) != entry.crc)
    throw RipError(HunkProblem(at, "is damaged: its CRC does not match"));
}

} // namespace vellisk::ripcd
