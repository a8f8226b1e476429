/*
 * Builds a raw CD-XA track with an ISO 9660 file system in memory from the fields of a
 * ForeignImage, so that tests can read discs with layouts and flaws of their choosing. Build
 * numbers the folders, measures and places their directories, works out the length of the track,
 * and only then creates the Writer, which holds the image and starts it as empty sectors. The
 * system area, directories, path tables, descriptors, files and gaps follow in that order. Sectors
 * are not checked for overlap: a later write replaces an earlier one, so the caller must choose
 * positions that do not collide.
 */
#include "tests/tools/foreign_image.h"

#include "tests/harness/temp_folder.h"
#include "tests/tools/disc_fixture.h"
#include "tools/cdxa/sector_codes.h"
#include "tools/cdxa/sector_head.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <stdexcept>

namespace vellisk::testing {

namespace {

constexpr size_t kRaw = 2352;
constexpr size_t kBlock = 2048;

// Rounds up to whole sectors: 2048 bytes take 1, 2049 take 2 and 0 take none.
uint32_t Blocks(uint64_t bytes) { return uint32_t((bytes + kBlock - 1) / kBlock); }

// ISO 9660 stores such a number twice, little-endian and then big-endian. 2048 becomes 00 08 00 00
// 00 00 08 00.
void Both32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    at[i] = uint8_t(value >> (8 * i));
    at[7 - i] = uint8_t(value >> (8 * i));
  }
}

void Both16(uint8_t* at, uint16_t value) {
  at[0] = at[3] = uint8_t(value);
  at[1] = at[2] = uint8_t(value >> 8);
}

// Space-filled and without a terminator; text longer than the field is cut.
void Padded(uint8_t* at, size_t size, const std::string& text) {
  std::memset(at, ' ', size);
  std::memcpy(at, text.data(), std::min(size, text.size()));
}

class Writer {
public:
  // Each sector gets a head and codes at once, so those that nothing fills later still read as
  // valid empty Form 2 sectors.
  explicit Writer(uint32_t sectors) : image_(size_t(sectors) * kRaw, 0) {
    for (uint32_t s = 0; s < sectors; ++s) Empty(s);
  }

  uint8_t* At(uint32_t sector) {
    if (size_t(sector + 1) * kRaw > image_.size()) throw std::logic_error("past the track");
    return image_.data() + size_t(sector) * kRaw;
  }

  void Empty(uint32_t sector) {
    uint8_t* raw = At(sector);
    std::memset(raw, 0, kRaw);
    cdxa::WriteSectorHead(raw, sector, {0, 0, 0x20, 0});
    cdxa::EncodeForm2(raw);
  }

  // The size must not exceed 2048: user data starts at 24, after sync, address and sub-header, and
  // the codes start at 2072. A shorter piece leaves zeros behind it. Encoding comes last because
  // the codes cover the data.
  void Form1(uint32_t sector, const uint8_t* data, size_t size, uint8_t submode) {
    uint8_t* raw = At(sector);
    std::memset(raw, 0, kRaw);
    cdxa::WriteSectorHead(raw, sector, {0, 0, submode, 0});
    if (size != 0) std::memcpy(raw + 24, data, size); // an empty file's data may be null
    cdxa::EncodeForm1(raw);
  }

  // 2336 bytes from the sub-header on; a Form 2 sector with EDC 0 keeps it.
  void Stream(uint32_t sector, const uint8_t* bytes) {
    // Byte 18 is the submode, the third byte of the sub-header, and its bit 0x20 tells Form 2.
    // Form 1 codes are recomputed whatever the input held.
    uint8_t* raw = At(sector);
    cdxa::WriteSyncAndAddress(raw, sector);
    std::memcpy(raw + 16, bytes, 2336);
    if (!(raw[18] & 0x20))
      cdxa::EncodeForm1(raw);
    else if (raw[2348] | raw[2349] | raw[2350] | raw[2351])
      cdxa::EncodeForm2(raw);
  }

  void Blocks(uint32_t first, const std::vector<uint8_t>& bytes, uint8_t lastSubmode) {
    // Empty contents still take one zeroed sector. 5000 bytes take three, holding 2048, 2048 and
    // 904 bytes, and only the third carries lastSubmode.
    const uint32_t count = std::max<uint32_t>(1, testing::Blocks(bytes.size()));
    for (uint32_t i = 0; i < count; ++i) {
      const size_t at = size_t(i) * kBlock;
      const size_t size = at < bytes.size() ? std::min(kBlock, bytes.size() - at) : 0;
      Form1(first + i, bytes.data() + at, size, i + 1 == count ? lastSubmode : 0x08);
    }
  }

  std::vector<uint8_t> Take() { return std::move(image_); }

private:
  std::vector<uint8_t> image_;
};

// Numbers count from 1 in path table order, and the root is its own parent. The extent and sectors
// are settled only when Build places the directories.
struct Folder {
  std::string path;
  uint32_t extent = 0, sectors = 1;
  uint16_t number = 0, parent = 0;
};

struct Record {
  std::string identifier;
  uint32_t extent = 0, size = 0;
  uint8_t flags = 0;
  uint16_t xa = 0;
  uint8_t fileNumber = 0;
  uint16_t group = 0, owner = 0;
};

// 33 fixed bytes, the identifier, a pad byte if its length is even, and 14 bytes of XA attributes.
// "A1.BIN;1" gives 33 + 8 + 1 + 14 = 56.
size_t RecordSize(size_t identifier) { return 33 + identifier + (identifier % 2 == 0) + 14; }

void PutRecord(std::vector<uint8_t>& bytes, size_t& at, const Record& record, const uint8_t* date) {
  const size_t size = RecordSize(record.identifier.size());
  // A record may not cross a sector border: 56 bytes at 2000 would end at 2056, so the record
  // moves to 2048 and zeros stay behind. The next line may move the buffer, so the pointer is
  // taken after it.
  if (at % kBlock + size > kBlock) at = (at / kBlock + 1) * kBlock;
  if (at + size > bytes.size()) bytes.resize((at / kBlock + 1) * kBlock, 0);
  uint8_t* r = bytes.data() + at;
  r[0] = uint8_t(size);
  Both32(r + 2, record.extent);
  Both32(r + 10, record.size);
  std::memcpy(r + 18, date, 7);
  r[25] = record.flags;
  Both16(r + 28, 1);
  r[32] = uint8_t(record.identifier.size());
  std::memcpy(r + 33, record.identifier.data(), record.identifier.size());
  // The XA attributes fill the last 14 bytes, and their numbers are big-endian only, unlike the
  // doubled fields before them.
  uint8_t* xa = r + size - 14;
  xa[0] = uint8_t(record.group >> 8);
  xa[1] = uint8_t(record.group);
  xa[2] = uint8_t(record.owner >> 8);
  xa[3] = uint8_t(record.owner);
  xa[4] = uint8_t(record.xa >> 8);
  xa[5] = uint8_t(record.xa);
  xa[6] = 'X';
  xa[7] = 'A';
  xa[8] = record.fileNumber;
  at += size;
}

} // namespace

ForeignFile ForeignFileAt(const std::string& path, std::vector<uint8_t> bytes, uint32_t sector) {
  ForeignFile file;
  file.path = path;
  file.bytes = std::move(bytes);
  file.sector = sector;
  return file;
}

uint32_t ForeignSpan(const ForeignFile& file) {
  return Blocks(file.recordedSize != 0 ? file.recordedSize : file.bytes.size());
}

std::vector<uint8_t> ForeignImage::Build() const {
  // Folders in path table order: by level, then by parent, then by name.
  std::vector<Folder> folders{{"", firstDirectorySector, 1, 1, 1}};
  // The local list hides the member of the same name, hence this->. Sorting by depth puts each
  // parent before its children, so the lookup below finds it; a folder whose parent is not listed
  // makes index.at throw.
  std::vector<std::string> sorted = this->folders;
  std::stable_sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
    const auto depth = [](const std::string& p) { return std::count(p.begin(), p.end(), '\\'); };
    return depth(a) != depth(b) ? depth(a) < depth(b) : a < b;
  });
  std::map<std::string, size_t> index{{"", 0}};
  for (const std::string& path : sorted) {
    Folder folder;
    folder.path = path;
    folder.number = uint16_t(folders.size() + 1);
    folder.parent = folders[index.at(ParentOf(path))].number;
    index[path] = folders.size();
    folders.push_back(folder);
  }
  // Years since 1900, month, day, hour, minute, second, and the offset from GMT in quarter hours.
  const uint8_t recordDate[7] = {recordYear, 3, 4, 12, 0, 0, uint8_t(dateOffset)};
  // Directories: ".", "..", then every entry by its identifier. Their sizes do not depend on
  // the extents, so the first pass measures them and the second writes them in place.
  const auto directoryBytes = [&](size_t f) {
    std::vector<Record> entries;
    for (const Folder& child : folders)
      if (!child.path.empty() && ParentOf(child.path) == folders[f].path)
        entries.push_back({NameOf(child.path), child.extent, child.sectors * uint32_t(kBlock),
                           0x02, 0x8D55, 0});
    for (const ForeignFile& file : files) {
      if (ParentOf(file.path) != folders[f].path) continue;
      const std::string name = NameOf(file.path);
      // A name without a dot gets one before the version, "README.;1", unless dotlessIdentifiers
      // asks for "README;1".
      const bool dot = name.find('.') != std::string::npos || dotlessIdentifiers;
      Record record{name + (dot ? "" : ".") + ";" + std::to_string(file.version),
                    file.sector,
                    file.recordedSize != 0 ? file.recordedSize : uint32_t(file.bytes.size()),
                    file.flags,
                    file.xaAttributes,
                    file.fileNumber,
                    file.groupId,
                    file.ownerId};
      entries.push_back(record);
    }
    std::sort(entries.begin(), entries.end(),
              [](const Record& a, const Record& b) { return a.identifier < b.identifier; });
    const Folder& parent = folders[index.at(f == 0 ? std::string() : ParentOf(folders[f].path))];
    std::vector<uint8_t> bytes(kBlock, 0);
    size_t at = 0;
    PutRecord(bytes, at,
              {std::string(1, '\0'), folders[f].extent, folders[f].sectors * uint32_t(kBlock),
               0x02, 0x8D55, 0},
              recordDate);
    PutRecord(bytes, at,
              {std::string(1, '\1'), parent.extent, parent.sectors * uint32_t(kBlock), 0x02,
               0x8D55, 0},
              recordDate);
    for (const Record& entry : entries) PutRecord(bytes, at, entry, recordDate);
    return bytes;
  };
  // In this pass the records still hold unset extents, which is harmless as only their length is
  // used. firstDirectorySector has to be 22 or more, or the path tables and descriptors written
  // later would overwrite directories.
  uint32_t next = firstDirectorySector;
  for (size_t f = 0; f < folders.size(); ++f) {
    folders[f].sectors = Blocks(directoryBytes(f).size());
    folders[f].extent = next;
    next += folders[f].sectors;
  }
  // One past the last sector in use. Audio records are left out: they appear in a directory, but
  // no data is written for them.
  uint32_t end = next;
  for (const ForeignFile& file : files)
    if (!file.audioRecord)
      end = std::max(end, file.sector + (file.stream ? uint32_t(file.bytes.size() / 2336)
                                                     : ForeignSpan(file)));
  for (const ForeignGap& gap : gaps) end = std::max(end, gap.sector + gap.count);
  // trackSectors can lengthen the track but not cut it. The descriptor records end, without that
  // padding.
  const uint32_t track = std::max(trackSectors, end);
  Writer out(track);

  // System area: Form 1 sectors of licence-like data, then empty Form 2 ones.
  const std::vector<uint8_t> license = Pattern(16 * kBlock, 77);
  for (uint32_t s = 0; s < systemAreaForm1Sectors; ++s) {
    // systemAreaBytes has to end within the last of the Form 1 sectors: 5000 bytes go with 3
    // sectors, the last holding 5000 - 4096 = 904. At most 16 sectors are possible, as the pattern
    // is no longer.
    const bool cut = systemAreaBytes != 0 && s + 1 == systemAreaForm1Sectors;
    out.Form1(s, license.data() + s * kBlock, cut ? systemAreaBytes - s * kBlock : kBlock,
              cut ? 0x89 : 0x08);
  }

  for (size_t f = 0; f < folders.size(); ++f) out.Blocks(folders[f].extent, directoryBytes(f), 0x89);

  // Path tables at 18 (L), 19 (optional L), 20 (M), 21 (optional M).
  std::vector<uint8_t> little, big;
  for (const Folder& folder : folders) {
    const std::string name = folder.path.empty() ? std::string(1, '\0') : NameOf(folder.path);
    // Eight fixed bytes and the name, padded to an even length: "MOVIE" takes 14 bytes, the root
    // with its single zero byte 10.
    const size_t size = 8 + name.size() + name.size() % 2;
    std::vector<uint8_t> l(size, 0), m(size, 0);
    l[0] = m[0] = uint8_t(name.size());
    for (int i = 0; i < 4; ++i) {
      l[2 + i] = uint8_t(folder.extent >> (8 * i));
      m[5 - i] = uint8_t(folder.extent >> (8 * i));
    }
    l[6] = uint8_t(folder.parent);
    l[7] = uint8_t(folder.parent >> 8);
    m[6] = uint8_t(folder.parent >> 8);
    m[7] = uint8_t(folder.parent);
    std::memcpy(l.data() + 8, name.data(), name.size());
    std::memcpy(m.data() + 8, name.data(), name.size());
    little.insert(little.end(), l.begin(), l.end());
    big.insert(big.end(), m.begin(), m.end());
  }
  // The descriptor needs the size before padding. Each table then becomes exactly one sector, so
  // the folders' entries must fit in 2048 bytes.
  const uint32_t tableSize = uint32_t(little.size());
  little.resize(kBlock, 0);
  big.resize(kBlock, 0);
  out.Blocks(18, little, 0x89);
  out.Blocks(19, little, 0x89);
  out.Blocks(20, big, 0x89);
  out.Blocks(21, big, 0x89);

  // The primary descriptor, then the terminator.
  std::vector<uint8_t> pvd(kBlock, 0);
  pvd[0] = 1;
  std::memcpy(&pvd[1], "CD001", 5);
  pvd[6] = 1;
  Padded(&pvd[8], 32, systemIdentifier);
  Padded(&pvd[40], 32, volumeIdentifier);
  Both32(&pvd[80], end);
  Both16(&pvd[120], 1);
  Both16(&pvd[124], 1);
  Both16(&pvd[128], 2048);
  Both32(&pvd[132], tableSize);
  // The L tables' sectors are stored little-endian. The M tables' are big-endian, so setting the
  // last byte of each field is enough for 20 and 21.
  for (int i = 0; i < 4; ++i) {
    pvd[140 + i] = uint8_t(18 >> (8 * i));
    pvd[144 + i] = uint8_t(19 >> (8 * i));
  }
  pvd[151] = 20;
  pvd[155] = 21;
  // The root's record in the descriptor has 34 bytes and no XA attributes; its identifier is the
  // zero byte already at offset 33.
  uint8_t* root = &pvd[156];
  root[0] = 34;
  Both32(root + 2, folders[0].extent);
  Both32(root + 10, folders[0].sectors * uint32_t(kBlock));
  std::memcpy(root + 18, recordDate, 7);
  root[25] = 0x02;
  Both16(root + 28, 1);
  root[32] = 1;
  Padded(&pvd[190], 128, volumeSet);
  Padded(&pvd[318], 128, publisher);
  Padded(&pvd[446], 128, preparer);
  Padded(&pvd[574], 128, application);
  Padded(&pvd[702], 37, copyrightFile);
  Padded(&pvd[739], 37, "");
  Padded(&pvd[776], 37, "");
  // The digits must number at least 16. A date of all zeros means none is given, so its offset
  // byte is 0 too.
  const auto date = [&](size_t at, const std::string& digits) {
    std::memcpy(&pvd[at], digits.data(), 16);
    pvd[at + 16] = digits == std::string(16, '0') ? 0 : uint8_t(dateOffset);
  };
  date(813, created);
  date(830, modified);
  date(847, std::string(16, '0'));
  date(864, effective);
  pvd[881] = 1;
  std::memcpy(&pvd[0x400], "CD-XA001", 8);
  out.Blocks(16, pvd, 0x09);
  std::vector<uint8_t> terminator(kBlock, 0);
  terminator[0] = 255;
  std::memcpy(&terminator[1], "CD001", 5);
  terminator[6] = 1;
  out.Blocks(17, terminator, 0x89);

  for (const ForeignFile& file : files) {
    if (file.audioRecord) continue;
    if (file.stream) {
      const uint32_t count = uint32_t(file.bytes.size() / 2336);
      for (uint32_t i = 0; i < count; ++i)
        out.Stream(file.sector + i, file.bytes.data() + i * 2336);
    } else if (!file.bytes.empty() || file.sector != 0) {
      // An empty file at sector 0 is skipped, or it would blank the first sector of the system
      // area; at another sector it takes one zeroed sector.
      out.Blocks(file.sector, file.bytes, 0x89);
    }
    // Numbers count from the file's first sector. The flip has to follow the encoding, which would
    // otherwise repair it; it hits the first EDC byte, at 2348 in Form 2 and 2072 in Form 1, and
    // leaves the data alone.
    for (uint32_t spoilt : file.wrongEdc) {
      uint8_t* raw = out.At(file.sector + spoilt);
      raw[(raw[18] & 0x20) ? 2348 : 2072] ^= 0x5A;
    }
  }
  for (const ForeignGap& gap : gaps) {
    const std::vector<uint8_t> bytes = Pattern(size_t(gap.count) * kBlock, gap.seed);
    for (uint32_t i = 0; i < gap.count; ++i)
      out.Form1(gap.sector + i, bytes.data() + size_t(i) * kBlock, kBlock, 0x08);
  }
  return out.Take();
}

} // namespace vellisk::testing
