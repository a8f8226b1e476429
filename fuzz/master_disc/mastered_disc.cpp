/*
 * Masters a CD-XA data track in memory from a MasteredDisc: system area, descriptors, path tables,
 * directories, files and gaps, all as raw sectors. LayOut must run before Master, since it sets
 * the extents, sector counts and volumeEnd_ that Master only reads. Both walk the placement list
 * in step, so a change to how one advances must be made in the other. DirectoryBytes turns folders
 * and files into records, for their length in LayOut and for their content in Master. Track owns
 * the sectors and codes each one as it is written.
 */
#include "fuzz/master_disc/mastered_disc.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace vellisk::fuzzing {

namespace {

// Little-endian in bytes 0-3, big-endian in 4-7: 0x12 gives 12 00 00 00 00 00 00 12.
void Both32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = at[7 - i] = uint8_t(value >> (8 * i));
}

// The same pairing in four bytes: 2048 (0x0800) gives 00 08 08 00.
void Both16(uint8_t* at, uint16_t value) {
  at[0] = at[3] = uint8_t(value);
  at[1] = at[2] = uint8_t(value >> 8);
}

// Text longer than the field is cut, and no terminating zero is written.
void Padded(uint8_t* at, size_t size, const std::string& text) {
  std::memset(at, ' ', size);
  std::memcpy(at, text.data(), std::min(size, text.size()));
}

// An identifier of even length gets a pad byte, which keeps the record's size even; the last 14
// bytes are the XA field. "SUB" takes 33 + 3 + 14 = 50 bytes, "README;1" 33 + 8 + 1 + 14 = 56.
size_t RecordSize(size_t identifier) { return 33 + identifier + (identifier % 2 == 0) + 14; }

struct Record {
  std::string identifier;
  uint32_t extent = 0, length = 0;
  uint8_t flags = 0;
  // Borrowed from the folder or file, which must outlive the record; PutRecord reads 7 bytes
  // through it.
  const RecordDate* date = nullptr;
  XaField xa;
};

// Records never cross a sector: one that does not fit begins the next.
void PutRecord(std::vector<uint8_t>& bytes, size_t& at, const Record& record) {
  const size_t size = RecordSize(record.identifier.size());
  // At 2000 a record of 56 bytes would end at 2056, so it moves to 2048 and the bytes skipped stay
  // 0. One that ends exactly on the boundary stays.
  if (at % kBlock + size > kBlock) at = (at / kBlock + 1) * kBlock;
  if (at + size > bytes.size()) bytes.resize((at / kBlock + 1) * kBlock, 0);
  // Taken only after the resize, which may move the buffer.
  uint8_t* r = bytes.data() + at;
  // The size has one byte, so an identifier can have at most 207 bytes (254 in all).
  r[0] = uint8_t(size);
  Both32(r + 2, record.extent);
  Both32(r + 10, record.length);
  std::memcpy(r + 18, record.date->data(), 7);
  r[25] = record.flags;
  Both16(r + 28, 1);
  r[32] = uint8_t(record.identifier.size());
  std::memcpy(r + 33, record.identifier.data(), record.identifier.size());
  // Counted from the end, so that the pad byte need not be considered. Its words are big-endian
  // only, unlike the doubled numbers above.
  uint8_t* xa = r + size - 14;
  const uint16_t words[3] = {record.xa.owner, record.xa.group, record.xa.attributes};
  for (int i = 0; i < 3; ++i) {
    xa[2 * i] = uint8_t(words[i] >> 8);
    xa[2 * i + 1] = uint8_t(words[i]);
  }
  xa[6] = 'X';
  xa[7] = 'A';
  xa[8] = record.xa.fileNumber;
  at += size;
}

// The order of ISO 9660's directories: name, then extension, each as if padded with blanks,
// then the version, highest first.
bool IsoBefore(const std::string& a, const std::string& b) {
  struct Parts {
    std::string name, extension;
    int version = 0;
  };
  const auto split = [](const std::string& id) {
    Parts parts;
    const size_t semicolon = id.find(';');
    const std::string stem = id.substr(0, semicolon);
    // stoi throws when no digits follow the semicolon; DirectoryBytes appends a number to each
    // file name. An identifier without a semicolon, as folders usually have, keeps version 0.
    if (semicolon != std::string::npos) parts.version = std::stoi(id.substr(semicolon + 1));
    const size_t dot = stem.find('.');
    parts.name = stem.substr(0, dot);
    if (dot != std::string::npos) parts.extension = stem.substr(dot + 1);
    return parts;
  };
  const auto padded = [](std::string x, size_t size) {
    x.resize(size, ' ');
    return x;
  };
  const Parts pa = split(a), pb = split(b);
  // Padding to the longer of the two makes a missing character count as a blank: "XA" sorts before
  // "XA2", although ';' is above '2' when whole identifiers are compared.
  const size_t name = std::max(pa.name.size(), pb.name.size());
  if (padded(pa.name, name) != padded(pb.name, name))
    return padded(pa.name, name) < padded(pb.name, name);
  const size_t extension = std::max(pa.extension.size(), pb.extension.size());
  if (padded(pa.extension, extension) != padded(pb.extension, extension))
    return padded(pa.extension, extension) < padded(pb.extension, extension);
  return pa.version > pb.version;
}

class Track {
public:
  // Each sector starts as a coded empty Form 2 sector, so gaps and spare sectors that nobody
  // writes later still have a sync field, address and sub-header.
  explicit Track(uint32_t sectors) : bytes_(size_t(sectors) * kRawSector, 0) {
    for (uint32_t s = 0; s < sectors; ++s) Empty(s);
  }
  uint8_t* At(uint32_t sector) {
    // A table or file placed beyond the volume's end stops here with an exception.
    if (size_t(sector + 1) * kRawSector > bytes_.size()) throw std::logic_error("past the track");
    return bytes_.data() + size_t(sector) * kRawSector;
  }
  void Empty(uint32_t sector) {
    uint8_t* raw = At(sector);
    std::memset(raw, 0, kRawSector);
    PutSectorHead(raw, sector, {0, 0, 0x20, 0});
    CodeForm2(raw, false);
  }
  void Form1(uint32_t sector, const uint8_t* data, size_t size, uint8_t submode) {
    uint8_t* raw = At(sector);
    std::memset(raw, 0, kRawSector);
    PutSectorHead(raw, sector, {0, 0, submode, 0});
    // The data may be null when size is 0. Size must not exceed 2048, or the copy would run into
    // the EDC and parity that CodeForm1 writes next.
    if (size > 0) std::memcpy(raw + 24, data, size);
    CodeForm1(raw);
  }
  // Reads 2324 bytes whatever the caller has, more than a 2048-byte block.
  void Form2(uint32_t sector, const uint8_t* data, uint8_t submode) {
    uint8_t* raw = At(sector);
    std::memset(raw, 0, kRawSector);
    PutSectorHead(raw, sector, {0, 0, submode, 0});
    std::memcpy(raw + 24, data, 2324);
    CodeForm2(raw, true);
  }
  // 2336 bytes from the sub-header on; a Form 2 sector whose last 4 bytes are 0 carries no EDC.
  void Stream(uint32_t sector, const uint8_t* bytes) {
    uint8_t* raw = At(sector);
    // The blank sub-header is overwritten by the copy below, which fills the sector from byte 16
    // to its end; only sync, address and mode remain from here.
    PutSectorHead(raw, sector, {});
    std::memcpy(raw + 16, bytes, kXaSector);
    // Byte 18 is the submode from the stream's own sub-header; its bit 0x20 marks Form 2. The
    // codes are computed anew, not kept from the stream.
    if (!(raw[18] & 0x20))
      CodeForm1(raw);
    else
      CodeForm2(raw, raw[2348] | raw[2349] | raw[2350] | raw[2351]);
  }
  // Whole blocks of `bytes` from `first` on, at least `count`; the last carries `lastSubmode`.
  void Blocks(uint32_t first, const std::vector<uint8_t>& bytes, uint32_t count,
              uint8_t lastSubmode) {
    for (uint32_t i = 0; i < count; ++i) {
      const size_t at = size_t(i) * kBlock;
      // Past the end of the bytes the size is 0 and the block is zeros: 3000 bytes with a count of
      // 3 give 2048, 952 and 0.
      const size_t size = at < bytes.size() ? std::min(kBlock, bytes.size() - at) : 0;
      Form1(first + i, bytes.data() + at, size, i + 1 == count ? lastSubmode : 0x08);
    }
  }
  // Leaves the track without sectors, so it must be the last call.
  std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
  std::vector<uint8_t> bytes_;
};

// Rounds up: 0 bytes need 0 blocks, 2048 need 1, 2049 need 2.
uint32_t BlocksOf(size_t bytes) { return uint32_t((bytes + kBlock - 1) / kBlock); }

} // namespace

// A linear congruential generator modulo 2^32: the same seed gives the same bytes, and a shorter
// size gives a prefix of a longer one. Bits 16-23 are taken because the lowest bits repeat after
// short periods.
std::vector<uint8_t> PatternBytes(size_t size, unsigned seed) {
  std::vector<uint8_t> bytes(size);
  uint32_t state = seed * 2654435761u + 12345;
  for (size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345;
    bytes[i] = uint8_t(state >> 16);
  }
  return bytes;
}

uint32_t MasteredFile::Sectors() const {
  // A trailing part of a sector is not counted.
  if (stream) return uint32_t(bytes.size() / kXaSector);
  if (bytes.empty()) return empty == EmptyFile::OwnSector ? 1 : 0;
  return BlocksOf(bytes.size());
}

uint32_t MasteredFile::RecordedLength() const {
  // Two stream sectors are recorded as 4096 bytes here, or as 4672 by their bytes.
  if (stream && lengthOf2048) return Sectors() * uint32_t(kBlock);
  return uint32_t(bytes.size());
}

std::string MasteredDisc::FolderPath(size_t folder) const {
  std::string path;
  // Climbs to folder 0, putting each parent in front. Every chain of parents must reach 0, or the
  // loop does not end; the root itself gives "".
  for (size_t f = folder; f != 0; f = folders[f].parent)
    path = folders[f].name + (path.empty() ? "" : "\\" + path);
  return path;
}

std::string MasteredDisc::PathOf(const MasteredFile& file) const {
  const std::string folder = FolderPath(file.folder);
  return folder.empty() ? file.name : folder + "\\" + file.name;
}

std::vector<size_t> MasteredDisc::PathTableOrder() const {
  std::vector<size_t> order{0};
  // Breadth first: the list grows while it is walked, so parents precede their children. With B
  // and A in the root and C in A, the order is root, A, B, C.
  for (size_t i = 0; i < order.size(); ++i) {
    std::vector<size_t> children;
    // Starts at 1 because the root is its own parent and would be added again without end.
    for (size_t f = 1; f < folders.size(); ++f)
      if (folders[f].parent == order[i]) children.push_back(f);
    std::sort(children.begin(), children.end(),
              [&](size_t a, size_t b) { return folders[a].name < folders[b].name; });
    order.insert(order.end(), children.begin(), children.end());
  }
  return order;
}

std::vector<uint8_t> MasteredDisc::DirectoryBytes(size_t f) const {
  const MasteredFolder& folder = folders[f];
  std::vector<Record> entries;
  for (size_t c = 1; c < folders.size(); ++c)
    if (folders[c].parent == f)
      entries.push_back({folders[c].name, folders[c].extent, folders[c].sectors * uint32_t(kBlock),
                         folders[c].flags, &folders[c].date, folders[c].xa});
  for (const MasteredFile& file : files)
    if (file.folder == f)
      entries.push_back({file.name + ";" + std::to_string(file.version), file.sector,
                         file.RecordedLength(), file.flags, &file.date, file.xa});
  // Stable, so that entries that compare equal, such as files sharing an extent under Placement,
  // keep folders first and then the order of the lists.
  std::stable_sort(entries.begin(), entries.end(), [&](const Record& a, const Record& b) {
    switch (order) {
    case RecordOrder::Iso: return IsoBefore(a.identifier, b.identifier);
    case RecordOrder::Plain: return a.identifier < b.identifier;
    case RecordOrder::Placement: return a.extent < b.extent;
    }
    return false;
  });
  // The root's parent is index 0, so its second record points back to itself.
  const MasteredFolder& parent = folders[folder.parent];
  std::vector<uint8_t> bytes(kBlock, 0);
  size_t at = 0;
  // The folder itself and its parent come first and take no part in the sort.
  PutRecord(bytes, at,
            {std::string(1, '\0'), folder.extent, folder.sectors * uint32_t(kBlock), folder.flags,
             &folder.date, folder.xa});
  PutRecord(bytes, at,
            {std::string(1, '\1'), parent.extent, parent.sectors * uint32_t(kBlock), parent.flags,
             &parent.date, parent.xa});
  for (const Record& entry : entries) PutRecord(bytes, at, entry);
  return bytes;
}

void MasteredDisc::LayOut() {
  uint32_t next = firstDirectory;
  for (const size_t f : PathTableOrder()) {
    folders[f].extent = next;
    folders[f].sectors = BlocksOf(DirectoryBytes(f).size()) + folders[f].spareSectors;
    next += folders[f].sectors;
  }
  for (const Placed& placed : placement) {
    if (placed.gap) {
      next += placed.count;
      continue;
    }
    MasteredFile& file = files[placed.file];
    file.sector = file.Sectors() == 0 && file.empty == EmptyFile::NoSector ? 0 : next;
    next += file.Sectors();
  }
  volumeEnd_ = next;
}

std::vector<uint8_t> MasteredDisc::Master() const {
  Track out(volumeEnd_ + spareTrackSectors);

  // The system area.
  std::vector<uint8_t> area = PatternBytes(16 * kBlock + kXaSector, seed); // Form 2 reads 2324
  static const char* const kLicences[] = {"Sony Computer Entertainment Inc.",
                                          "Sony Computer Entertainment Amer  ica ",
                                          "Sony Computer Entertainment Euro pe   "};
  if (licenceRegion < 3) {
    const std::string text =
        std::string("          Licensed  by          ") + kLicences[licenceRegion];
    // Replaces only the text's length in sector 4; the pattern goes on behind it. It reaches the
    // track only if that sector is one of the two data kinds.
    std::memcpy(area.data() + 4 * kBlock, text.data(), text.size());
  }
  for (uint32_t s = 0; s < 16; ++s) {
    // Steps by 2048 even for Form 2, so such a sector's last 276 bytes are also the first 276 of
    // the next slice.
    const uint8_t* data = area.data() + s * kBlock;
    switch (systemArea[s]) {
    case SystemSector::Form1Data: out.Form1(s, data, kBlock, 0x08); break;
    case SystemSector::Form1Zero: out.Form1(s, nullptr, 0, 0x08); break;
    case SystemSector::Form2Empty: out.Empty(s); break;
    case SystemSector::Form2Data: out.Form2(s, data, 0x20); break;
    }
  }

  // Path tables.
  std::vector<uint8_t> little, big;
  const std::vector<size_t> tableOrder = PathTableOrder();
  std::vector<uint16_t> number(folders.size(), 1);
  // Path tables number folders from 1 in table order, and the root, as its own parent, refers to
  // 1.
  for (size_t i = 0; i < tableOrder.size(); ++i) number[tableOrder[i]] = uint16_t(i + 1);
  for (const size_t f : tableOrder) {
    const std::string name = f == 0 ? std::string(1, '\0') : folders[f].name;
    // Padded to an even length: 8 + 1 + 1 = 10 bytes for the root, 8 + 3 + 1 = 12 for "SUB".
    const size_t size = 8 + name.size() + name.size() % 2;
    std::vector<uint8_t> l(size, 0), m(size, 0);
    l[0] = m[0] = uint8_t(name.size());
    const uint32_t extent = folders[f].extent;
    const uint16_t parent = number[folders[f].parent];
    for (int i = 0; i < 4; ++i) {
      l[2 + i] = uint8_t(extent >> (8 * i));
      m[5 - i] = uint8_t(extent >> (8 * i));
    }
    l[6] = m[7] = uint8_t(parent);
    l[7] = m[6] = uint8_t(parent >> 8);
    std::memcpy(l.data() + 8, name.data(), name.size());
    std::memcpy(m.data() + 8, name.data(), name.size());
    little.insert(little.end(), l.begin(), l.end());
    big.insert(big.end(), m.begin(), m.end());
  }
  // Both tables have the same length, so one size serves for the two; the descriptor gets it in
  // bytes, not rounded to blocks.
  const uint32_t tableSize = uint32_t(little.size());
  for (const uint32_t at : {tableL, tableL2})
    if (at != 0) out.Blocks(at, little, BlocksOf(tableSize), 0x89);
  for (const uint32_t at : {tableM, tableM2})
    if (at != 0) out.Blocks(at, big, BlocksOf(tableSize), 0x89);

  // Directories, spare sectors and all.
  for (size_t f = 0; f < folders.size(); ++f)
    out.Blocks(folders[f].extent, DirectoryBytes(f), folders[f].sectors, 0x89);

  // The primary descriptor and the terminator.
  std::vector<uint8_t> pvd(kBlock, 0);
  pvd[0] = 1;
  std::memcpy(&pvd[1], "CD001", 5);
  pvd[6] = 1;
  Padded(&pvd[8], 32, systemId);
  Padded(&pvd[40], 32, volumeId);
  // Leaves out spareTrackSectors, which lie on the track but past the volume.
  Both32(&pvd[80], volumeEnd_);
  Both16(&pvd[120], 1);
  Both16(&pvd[124], 1);
  Both16(&pvd[128], 2048);
  Both32(&pvd[132], tableSize);
  // The L positions are little-endian only and the M positions big-endian only: tableM 20 becomes
  // 00 00 00 14 at 148-151.
  for (int i = 0; i < 4; ++i) {
    pvd[140 + i] = uint8_t(tableL >> (8 * i));
    pvd[144 + i] = uint8_t(tableL2 >> (8 * i));
    pvd[151 - i] = uint8_t(tableM >> (8 * i));
    pvd[155 - i] = uint8_t(tableM2 >> (8 * i));
  }
  const MasteredFolder& root = folders[0];
  uint8_t* r = &pvd[156];
  // The root's record here is 33 bytes and a one-byte identifier of 0, without the XA field that
  // PutRecord adds.
  r[0] = 34;
  Both32(r + 2, root.extent);
  Both32(r + 10, root.sectors * uint32_t(kBlock));
  std::memcpy(r + 18, root.date.data(), 7);
  r[25] = 0x02;
  Both16(r + 28, 1);
  r[32] = 1;
  Padded(&pvd[190], 128, volumeSet);
  Padded(&pvd[318], 128, publisher);
  Padded(&pvd[446], 128, preparer);
  Padded(&pvd[574], 128, application);
  Padded(&pvd[702], 37 * 3, "");
  const auto date = [&](size_t at, const std::string& digits) {
    // The digits must have at least 16 characters; the offset byte follows them, and a date of all
    // zeros, meaning none, gets offset 0.
    std::memcpy(&pvd[at], digits.data(), 16);
    pvd[at + 16] = digits == std::string(16, '0') ? 0 : uint8_t(dateOffset);
  };
  date(813, created);
  date(830, modified);
  date(847, std::string(16, '0'));
  date(864, std::string(16, '0'));
  pvd[881] = 1;
  std::memcpy(&pvd[0x400], "CD-XA001", 8);
  out.Blocks(16, pvd, 1, 0x09);
  std::vector<uint8_t> terminator(kBlock, 0);
  terminator[0] = 255;
  std::memcpy(&terminator[1], "CD001", 5);
  terminator[6] = 1;
  out.Blocks(17, terminator, 1, 0x89);

  // Files and the sectors that nothing names.
  uint32_t next = 0;
  for (const MasteredFolder& folder : folders)
    next = std::max(next, folder.extent + folder.sectors);
  for (const Placed& placed : placement) {
    if (placed.gap) {
      // Adding the position to the seed gives gaps at different places different data.
      const std::vector<uint8_t> bytes = PatternBytes(placed.count * kBlock, seed + next);
      // A gap without data writes nothing and keeps the empty Form 2 sectors that Track began
      // with.
      for (uint32_t i = 0; placed.data && i < placed.count; ++i)
        out.Form1(next + i, bytes.data() + i * kBlock, kBlock, 0x08);
      next += placed.count;
      continue;
    }
    const MasteredFile& file = files[placed.file];
    if (file.stream) {
      for (uint32_t i = 0; i < file.Sectors(); ++i)
        out.Stream(file.sector + i, file.bytes.data() + i * kXaSector);
    } else if (file.Sectors() > 0) {
      // An empty file with its own sector comes through here as one block of zeros.
      out.Blocks(file.sector, file.bytes, file.Sectors(), file.lastSubmode);
    }
    next += file.Sectors();
  }
  return out.Take();
}

} // namespace vellisk::fuzzing
