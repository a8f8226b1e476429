/*
 * Turns the directory tree of a data track into one flat list of entries and settles for each file
 * whether it is plain blocks, a stream or a pointer to an audio track. ReadVolume checks the
 * descriptor, puts the root in as entry 0 and starts Walk there; Directory appends a directory's
 * records, then calls itself for each subdirectory. Entries refer to each other by index, as the
 * list grows during the walk. MarkStreamsThatEndEarly has to come last, because it weighs a file
 * against the starts of the others.
 */
#include "tools/ripcd/volume_reader.h"

#include "tools/cdxa/iso9660_records.h"
#include "tools/cdxa/sector_format.h"
#include "tools/ripcd/rip_error.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

namespace vellisk::ripcd {

namespace {

constexpr size_t kMaxDepth = 64; // far beyond the eight levels of ISO9660, short of any stack's end

uint32_t Both32(const uint8_t* at) { return cdxa::GetLittle32(at); }

std::string Upper(std::string text) {
  for (char& c : text) c = char(std::toupper((unsigned char)c));
  return text;
}

std::string Shown(const std::string& path) { return "\\" + path; }

// The name a record gives, without its version (which goes to `version` when it is not 1);
// empty when it cannot name a file of a folder.
std::string FileNameOf(const uint8_t* identifier, size_t length, bool directory,
                       std::string& version) {
  std::string name(reinterpret_cast<const char*>(identifier), length);
  if (!directory) {
    const size_t semicolon = name.find(';');
    if (semicolon != std::string::npos) {
      version = name.substr(semicolon + 1);
      if (version == "1") version.clear();
      name.erase(semicolon);
    }
    if (!name.empty() && name.back() == '.') name.pop_back(); // "NAME." is a name without extension
  }
  if (name.empty() || name == "." || name == "..") return {};
  // Separators are refused here, so a backslash in an entry's path can only come from the joining
  // in Directory.
  for (char c : name)
    if ((unsigned char)c < 0x21 || (unsigned char)c > 0x7E || std::strchr("/\\:*?\"<>|;", c))
      return {};
  return name;
}

class Walk {
public:
  Walk(const DiscImage& image, RippedVolume& volume) : image_(image), volume_(volume) {}

  void Directory(size_t index, size_t depth) {
    // A copy, because push_back below may move the entries and would leave a reference dangling.
    const VolumeEntry directory = volume_.entries[index];
    const std::string where =
        directory.path.empty() ? "the root directory" : "directory " + Shown(directory.path);
    if (depth > kMaxDepth) throw RipError(where + " lies more than 64 levels deep");
    // The key is the starting sector, so a record that leads back to an ancestor ends here instead
    // of recursing; two directories that share a sector are refused too.
    if (!visited_.insert(directory.extent).second)
      throw RipError("a directory loop: " + where + " at sector " +
                     std::to_string(directory.extent) + " is a directory met before on the walk");
    // Checked before the buffer is sized, so a damaged length cannot ask for more blocks than the
    // track has sectors.
    CheckSpan(directory, where);
    const uint32_t sectors = SpanOf(directory);
    std::vector<uint8_t> records(size_t(sectors) * cdxa::kLogicalBlockSize);
    image_.ReadBlocks(directory.extent, sectors, records.data());

    std::set<std::string> names;
    std::vector<size_t> subdirectories;
    size_t at = 0;
    bool first = true;
    while (at < directory.size) {
      const size_t inSector = at % cdxa::kLogicalBlockSize;
      const uint8_t length = records[at];
      if (length == 0) { // the rest of this sector is empty; records go on in the next
        // At byte 2000 this adds 48 and lands on 2048, where the next sector's first record
        // begins.
        at += cdxa::kLogicalBlockSize - inSector;
        continue;
      }
      if (length < sizeof(cdxa::DirectoryRecordHead) ||
          inSector + length > cdxa::kLogicalBlockSize || at + length > records.size())
        throw RipError(where +
                       " holds a record that crosses its sector's end or is too short (byte " +
                       std::to_string(at) + ")");
      const uint8_t* record = records.data() + at;
      const size_t nameLength = record[32];
      if (sizeof(cdxa::DirectoryRecordHead) + nameLength > length)
        throw RipError(where + " holds a record whose name runs past its end (byte " +
                       std::to_string(at) + ")");
      at += length;
      const uint8_t* identifier = record + sizeof(cdxa::DirectoryRecordHead);
      // A one-byte name of 0 stands for the directory itself, 1 for its parent; both records are
      // kept as bytes but make no entry.
      if (nameLength == 1 && (identifier[0] == 0 || identifier[0] == 1)) {
        // Other directories got their attributes from the record in their parent; the root has no
        // such record, so its own first one supplies them.
        if (first && identifier[0] == 0 && index == 0)
          volume_.entries[0].xaAttributes = XaOf(record, length, nameLength);
        (identifier[0] == 0 ? volume_.entries[index].selfRecord
                            : volume_.entries[index].parentRecord)
            .assign(record, record + length);
        first = false;
        continue;
      }
      first = false;
      const uint8_t flags = record[25];
      if (flags & 0x80)
        throw RipError(where + " holds a file of several extents, which ripcd does not carry");
      VolumeEntry entry;
      entry.isDirectory = (flags & cdxa::kFlagDirectory) != 0;
      entry.hidden = (flags & cdxa::kFlagHidden) != 0;
      entry.name = FileNameOf(identifier, nameLength, entry.isDirectory, entry.version);
      if (entry.name.empty())
        throw RipError(where + " holds a record whose name \"" +
                       std::string(reinterpret_cast<const char*>(identifier), nameLength) +
                       "\" cannot name a file");
      // Case is ignored as in FindEntry, which could otherwise reach only the first of two names
      // such as A.DAT and a.dat.
      if (!names.insert(Upper(entry.name)).second)
        throw RipError(where + " names \"" + entry.name + "\" twice");
      entry.path = directory.path.empty() ? entry.name : directory.path + "\\" + entry.name;
      entry.extent = Both32(record + 2);
      entry.size = Both32(record + 10);
      entry.xaAttributes = XaOf(record, length, nameLength);
      entry.parent = index;
      entry.record.assign(record, record + length);
      // The CD-DA bit makes a DA record only where an audio track begins: a record that names
      // sectors of the data track is a file whatever its attributes say (some tools write them
      // low byte first), its sectors' sub-headers decide its form, its attributes are kept.
      if (!entry.isDirectory && (entry.xaAttributes & cdxa::kXaCdda) && !InDataTrack(entry)) {
        entry.audioTrack = AudioTrackAt(entry);
      } else if (!entry.isDirectory) {
        entry.stream = (entry.xaAttributes & (cdxa::kXaForm2 | cdxa::kXaInterleaved)) != 0;
        // Blocks past the track's end hold no data file: whole 2336-byte sectors inside it are a
        // stream's, whatever its attributes say.
        entry.bytesEndEarly = SectorsFitTrack(entry) &&
                              uint64_t(entry.extent) + cdxa::BlocksFor(entry.size) >
                                  image_.facts().sectors;
        // Both flags must be set before CheckSpan, as SpanOf reads them. 149504 bytes at sector
        // 1000 are 64 sectors of 2336 bytes or 73 blocks, so in a track of 1070 sectors the file
        // passes as a stream that ends at 1064, not 1073.
        entry.stream = entry.stream || entry.bytesEndEarly;
        CheckSpan(entry, "file " + Shown(entry.path));
      }
      const size_t child = volume_.entries.size();
      volume_.entries.push_back(entry);
      volume_.entries[index].children.push_back(child);
      if (entry.isDirectory) subdirectories.push_back(child);
    }
    for (size_t child : subdirectories) Directory(child, depth + 1);
  }

private:
  // The system use area starts at an even offset, so a name of even length is followed by a pad
  // byte: 12 characters give 33 + 12 + 1 = 46, 11 give 44. The attributes are stored high byte
  // first; a record too short for the field or without its signature gives 0.
  static uint16_t XaOf(const uint8_t* record, size_t length, size_t nameLength) {
    const size_t use =
        sizeof(cdxa::DirectoryRecordHead) + nameLength + (nameLength % 2 == 0 ? 1 : 0);
    if (use + sizeof(cdxa::XaSystemUse) > length) return 0;
    const uint8_t* xa = record + use;
    if (xa[6] != 'X' || xa[7] != 'A') return 0;
    return uint16_t(xa[4] << 8 | xa[5]);
  }

  // A start shared with an audio track wins over the range test. The stream flags are not set yet
  // when this is called, so SpanOf counts 2048-byte blocks; an empty entry is never inside.
  bool InDataTrack(const VolumeEntry& entry) const {
    for (const CueAudioTrack& track : image_.facts().audio)
      if (track.startSector == entry.extent) return false;
    return entry.size > 0 && entry.extent >= cdxa::kVolumeDescriptorSector &&
           uint64_t(entry.extent) + SpanOf(entry) <= image_.facts().sectors;
  }

  // The audio track whose INDEX 01 a DA record points at; RipError when none begins there.
  int AudioTrackAt(const VolumeEntry& entry) const {
    for (const CueAudioTrack& track : image_.facts().audio)
      if (track.startSector == entry.extent) return track.number;
    throw RipError("file " + Shown(entry.path) + " is a DA record pointing at sector " +
                   std::to_string(entry.extent) + ", where no audio track " +
                   (image_.facts().audio.empty()
                        ? "lies: only a cue sheet names the audio tracks"
                        : "of the cue sheet begins"));
  }

  // Whether the length counts whole 2336-byte sectors that lie inside the track.
  bool SectorsFitTrack(const VolumeEntry& entry) const {
    return entry.size > 0 && entry.size % cdxa::kXaSectorSize == 0 &&
           uint64_t(entry.extent) + entry.size / cdxa::kXaSectorSize <= image_.facts().sectors;
  }

  // An empty entry takes no sectors, so its extent is not judged. The sum is 64-bit because a
  // damaged extent near the top of 32 bits would otherwise wrap round to a small end.
  void CheckSpan(const VolumeEntry& entry, const std::string& what) const {
    if (entry.size == 0) return;
    const uint64_t end = uint64_t(entry.extent) + SpanOf(entry);
    if (entry.extent < cdxa::kVolumeDescriptorSector || end > image_.facts().sectors)
      throw RipError(
          what + " points at sectors " + std::to_string(entry.extent) + " to " +
          std::to_string(end - 1) + ", past the end of the track (" +
          std::to_string(image_.facts().sectors) + " sectors)" +
          (entry.extent < cdxa::kVolumeDescriptorSector ? " or into the system area" : ""));
  }

  const DiscImage& image_;
  RippedVolume& volume_;
  std::set<uint32_t> visited_;
};

} // namespace

namespace {

// A length of whole 2336-byte sectors whose blocks of 2048 bytes reach the first sector of the
// next entry (or path table) ends before those blocks: a stream recorded as its bytes, whatever
// its attributes say (a data file's blocks would hold another's sectors).
void MarkStreamsThatEndEarly(RippedVolume& volume) {
  // First sectors of directories, files and path tables. DA records are left out, since they point
  // at audio tracks, and so are files at sector 0.
  std::vector<uint32_t> starts;
  for (const VolumeEntry& entry : volume.entries)
    if (entry.audioTrack == 0 && (entry.isDirectory || entry.extent != 0))
      starts.push_back(entry.extent);
  for (uint32_t place : volume.pathTables)
    if (place != 0) starts.push_back(place);
  std::sort(starts.begin(), starts.end());
  for (VolumeEntry& entry : volume.entries) {
    if (entry.isDirectory || entry.audioTrack > 0 || entry.size == 0 ||
        entry.size % cdxa::kXaSectorSize != 0)
      continue;
    const uint64_t own = uint64_t(entry.extent) + entry.size / cdxa::kXaSectorSize;
    const uint64_t blocks = uint64_t(entry.extent) + cdxa::BlocksFor(entry.size);
    // Strictly after the file's own start, so neither the file itself nor an entry sharing its
    // sector counts as the next.
    const auto next = std::upper_bound(starts.begin(), starts.end(), entry.extent);
    // For 149504 bytes at sector 1000, a next start from 1064 to 1072 marks the file; at 1073 its
    // blocks fit, and below 1064 neither reading would.
    if (next != starts.end() && *next >= own && *next < blocks)
      entry.bytesEndEarly = entry.stream = true;
  }
}

} // namespace

RippedVolume ReadVolume(const DiscImage& image) {
  uint8_t descriptor[cdxa::kLogicalBlockSize];
  image.ReadBlocks(cdxa::kVolumeDescriptorSector, 1, descriptor);
  if (descriptor[0] != 1 || std::memcmp(descriptor + 1, "CD001", 5) != 0)
    throw RipError("sector 16 holds no primary volume descriptor: no PlayStation data track");
  if (size_t(descriptor[128] | descriptor[129] << 8) != cdxa::kLogicalBlockSize)
    throw RipError("the volume's blocks are not 2048 bytes");
  RippedVolume volume;
  volume.volumeSectors = Both32(descriptor + 80);
  volume.volumeIdentifier.assign(reinterpret_cast<const char*>(descriptor + 40), 32);
  while (!volume.volumeIdentifier.empty() && volume.volumeIdentifier.back() == ' ')
    volume.volumeIdentifier.pop_back();
  volume.pathTableSectors = cdxa::BlocksFor(Both32(descriptor + 132));
  const auto big = [&](size_t at) {
    return uint32_t(descriptor[at] << 24 | descriptor[at + 1] << 16 | descriptor[at + 2] << 8 |
                    descriptor[at + 3]);
  };
  // The places of the L tables are little-endian, those of the M tables big-endian.
  const uint32_t places[4] = {Both32(descriptor + 140), Both32(descriptor + 144), big(148),
                              big(152)};
  // A place outside the track is taken as no table rather than refused.
  for (size_t i = 0; i < 4; ++i)
    volume.pathTables[i] = places[i] < image.facts().sectors ? places[i] : 0;
  // The root's record lies in the descriptor at byte 156, laid out as in a directory; no parent
  // holds it, so `record` stays empty.
  VolumeEntry root;
  root.isDirectory = true;
  root.extent = Both32(descriptor + 156 + 2);
  root.size = Both32(descriptor + 156 + 10);
  if (root.size == 0) throw RipError("the root directory is empty: its record gives no length");
  volume.entries.push_back(root);
  Walk(image, volume).Directory(0, 0);
  MarkStreamsThatEndEarly(volume);
  return volume;
}

size_t FindEntry(const RippedVolume& volume, const std::string& path) {
  const std::string wanted = Upper(path);
  // Entry 0 is skipped, as the root's empty path would match an empty request. Each call
  // upper-cases the paths anew until one matches, so its cost grows with the volume.
  for (size_t i = 1; i < volume.entries.size(); ++i)
    if (Upper(volume.entries[i].path) == wanted) return i;
  return std::string::npos;
}

} // namespace vellisk::ripcd
