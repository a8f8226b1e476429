/*
 * Keeps a disc tree as two lists, folders and files, and derives from them the control text, the
 * files on disk and the sectors expected for each file. Folders and files are added first; the
 * deriving methods read the lists as they stand when called. WalkInto and Order both visit
 * subfolders before files through FoldersIn and FilesIn, which keeps the text and the expected
 * places in the same order. The free functions make synthetic XA streams, move bytes to and from
 * disk and find directory records in a raw image.
 */
#include "tests/tools/disc_fixture.h"

#include "discrules/list_placement.h"
#include "tools/cdxa/sector_codes.h"
#include "tools/cdxa/sector_head.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vellisk::testing {

namespace {

#include "default_description.inc" // kDefaultDescription, kDefaultDescriptionSize

std::string DiscPathOf(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return "/" + path;
}

} // namespace

// The empty result doubles as the name of the root, which is why the walks start from "".
std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DefaultDescriptionText() {
  return std::string(reinterpret_cast<const char*>(kDefaultDescription), kDefaultDescriptionSize);
}

// A nested folder needs its parents added too: the walk descends from the root through direct
// children, so "A\\B" without "A" would not appear in the control text.
void DiscFixture::AddFolder(const std::string& path) { folders_.push_back(path); }

void DiscFixture::AddFile(const std::string& path, std::vector<uint8_t> bytes) {
  files_.push_back({path, std::move(bytes)});
}

// Direct children alone, in the order they were added; nothing is sorted.
std::vector<std::string> DiscFixture::FoldersIn(const std::string& folder) const {
  std::vector<std::string> found;
  for (const auto& path : folders_)
    if (ParentOf(path) == folder) found.push_back(path);
  return found;
}

// The pointers lead into files_, so they hold until the next AddFile, which may move the elements.
std::vector<const FixtureFile*> DiscFixture::FilesIn(const std::string& folder) const {
  std::vector<const FixtureFile*> found;
  for (const auto& file : files_)
    if (ParentOf(file.path) == folder) found.push_back(&file);
  return found;
}

// The walk's lines: subdirectories (each with its whole subtree) first, then files; tabs for depth.
void DiscFixture::WalkInto(const std::string& folder, int depth, std::string& text) const {
  const std::string root = folder_.AppPath() + "\\disc";
  const std::string tabs(size_t(depth), '\t');
  for (const auto& sub : FoldersIn(folder)) {
    text += tabs + "Directory " + NameOf(sub) + "\r\n";
    WalkInto(sub, depth + 1, text);
    text += tabs + "EndDirectory\r\n\r\n";
  }
  for (const FixtureFile* file : FilesIn(folder)) {
    const std::string name = NameOf(file->path);
    // For a name without a dot rfind gives npos, and npos + 1 wraps to 0, so the whole name is
    // taken as the extension.
    const std::string extension = name.substr(name.rfind('.') + 1);
    const bool stream = extension == "XA" || extension == "STR" || extension == "XAS";
    // A file in the root takes no folder part, which avoids a doubled backslash in its path.
    const std::string directory = folder.empty() ? root : root + "\\" + folder;
    text += tabs + "File " + name + "\r\n";
    text += tabs + (stream ? "\tXASource " : "\tSource ") + directory + "\\" + name + "\r\n";
    text += tabs + "EndFile\r\n";
  }
}

std::string DiscFixture::ControlText() const {
  std::string text =
      "Volume ISO9660\r\n\r\n\tSystemArea\t\t\t\t\t.\\LICENSE\\LICENSEJ.DAT\r\n\r\n\tPrimaryVolume\r\n\r\n\t\t"
      "SystemIdentifier\t\tPLAYSTATION\r\n\t\tVolumeIdentifier\t\tDEDEZAVIVU\r\n\t\t"
      "PublisherIdentifier\t\t\"Vozara Interactive\"\r\n\t\tDataPreparerIdentifier\t\"Vozara Interactive\"\r\n\t\t"
      "ApplicationIdentifier\tPLAYSTATION\r\n\r\n\t\tLpath\r\n\t\tOptionalLpath\r\n\t\tMpath\r\n\t\tOptionalMpath\r\n\r\n\t\t"
      "Hierarchy\r\n\r\n\t\t\t; attributes\r\n\t\t\t;\r\n\t\t\tAttributes NotHidden\r\n\t\t\t"
      "XAFileAttributes Form1 Data\r\n\t\t\t"
      "XAFilePermissions World_Read World_Execute Group_Read Group_Execute Owner_Read Owner_Execute\r\n\t\t\t"
      "XAVideoAttributes ApplicationSpecific\r\n\r\n\t\t\t; data\r\n\t\t\t;\r\n";
  // Depth 3 continues the three tabs of the attribute lines above. Those stand before the first
  // entry so that they apply to the entries that follow.
  WalkInto("", 3, text);
  text += "\r\n\t\tEndHierarchy\r\n\tEndPrimaryVolume\r\nEndVolume\r\n";
  return text;
}

void DiscFixture::Write() const {
  for (std::string folder : folders_) {
    // Outside Windows a backslash is an ordinary character in a name, so the path is turned to
    // slashes on a copy. Creating the folders here also puts empty ones on disk.
    std::replace(folder.begin(), folder.end(), '\\', '/');
    std::filesystem::create_directories(folder_.path() / "disc" / folder);
  }
  for (const auto& file : files_) folder_.Write("disc\\" + file.path, file.bytes);
  folder_.Write("LICENSE\\LICENSEJ.DAT", systemArea_);
  folder_.Write("disc.ctl", ControlText());
  folder_.Write("disc.cti", DefaultDescriptionText());
}

// Must visit in the same order as WalkInto, or the expected sectors would go to the wrong files.
void DiscFixture::Order(const std::string& folder, std::vector<std::string>& out) const {
  for (const auto& sub : FoldersIn(folder)) Order(sub, out);
  for (const FixtureFile* file : FilesIn(folder)) out.push_back(file->path);
}

std::vector<std::string> DiscFixture::HierarchyOrder() const {
  std::vector<std::string> order;
  Order("", order);
  return order;
}

// The file list: "SADR 22" (sectors 18-21 hold the four one-sector path tables), "DIR n" with
// n = entries + 2 for every directory, then "FILE" for each file; a FILE line advances by
// (size + 2047) / 2048 and gives a file of 0 bytes the start 0.
// The documented list for the tree, walked by the one walk that UpdateEXE and buildcd take.
std::vector<ExpectedPlace> DiscFixture::ExpectedPlaces() const {
  // The walk carries the current position from one call of `place` to the next, so the calls must
  // follow the order of the list: SADR, the directories, then the files.
  discrules::ListWalk walk;
  const auto place = [&](const char* keyword, const std::string& argument, int64_t bytes) {
    return discrules::PlaceLine(walk, discrules::kTolerantPolicy, {}, keyword, argument, bytes);
  };
  place("SADR", "22", 0); // all four path tables, one sector each
  std::vector<std::string> directories{""};
  directories.insert(directories.end(), folders_.begin(), folders_.end());
  // The 2 stands for the records of the directory itself and of its parent, with which an ISO9660
  // directory begins.
  for (const auto& directory : directories)
    place("DIR", std::to_string(FoldersIn(directory).size() + FilesIn(directory).size() + 2), 0);
  std::vector<ExpectedPlace> places;
  for (const auto& path : HierarchyOrder()) {
    // Finds an entry each time, because HierarchyOrder takes its paths from files_.
    const auto file = std::find_if(files_.begin(), files_.end(),
                                   [&](const FixtureFile& f) { return f.path == path; });
    const int64_t length = int64_t(file->bytes.size());
    const discrules::LinePlacement placed = place("FILE", path, length);
    places.push_back({DiscPathOf(path), length == 0 ? 0u : uint32_t(placed.first),
                      uint32_t(length)});
  }
  return places;
}

std::vector<uint8_t> MakeRawStream(uint32_t sectors, unsigned seed) {
  std::vector<uint8_t> stream = {'R', 'I', 'F', 'F'};
  // Only the RIFF tag is filled in; the other 40 bytes of the header stay zero.
  stream.resize(44, 0);
  uint8_t raw[2352];
  for (uint32_t i = 0; i < sectors; ++i) {
    const bool video = i % 4 == 0;
    const bool last = i + 1 == sectors;
    // Submode bits: 0x02 video, 0x04 audio, 0x20 Form 2, 0x40 real time. The last sector adds 0x80
    // for end of file and 0x01 for end of record, so a closing audio sector has 0xE5.
    uint8_t submode = video ? uint8_t(0x02 | 0x40) : uint8_t(0x04 | 0x20 | 0x40);
    if (last) submode |= 0x81;
    cdxa::WriteSectorHead(raw, 1000 + i,
                          {1, uint8_t(video ? 0 : 1 + i % 2), submode, uint8_t(video ? 0 : 0x01)});
    // The pattern starts after sync, header and sub-header and must be in place before encoding,
    // since the codes are computed over it and then overwrite the tail.
    for (size_t b = 24; b < 2352; ++b) raw[b] = uint8_t((b * 13 + i * 7 + seed) & 0xFF);
    if (video) {
      cdxa::EncodeForm1(raw);
    } else if (i % 3 == 0) {
      // A zero EDC in a Form 2 sector means that none was recorded. Audio sectors 3, 6 and 9 get
      // it; sectors 0 and 12 are video and keep their codes.
      std::fill(raw + 2348, raw + 2352, 0);
    } else {
      cdxa::EncodeForm2(raw);
    }
    stream.insert(stream.end(), raw, raw + 2352);
  }
  return stream;
}

std::vector<uint8_t> MakeStream(uint32_t sectors, unsigned seed) {
  const std::vector<uint8_t> raw = MakeRawStream(sectors, seed);
  std::vector<uint8_t> stream;
  // Drops the 44-byte header once and from each sector the 12 sync and 4 header bytes.
  for (size_t at = 44; at + 2352 <= raw.size(); at += 2352)
    stream.insert(stream.end(), raw.begin() + at + 16, raw.begin() + at + 2352);
  return stream;
}

std::string ReadText(const std::string& path) {
  const auto bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// A file that cannot be opened gives an empty vector, not an error, so a caller cannot tell it
// from an empty file.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void SaveBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  // The temporary stream is closed at the end of the statement, so the file can be read back as
  // soon as the function returns.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

size_t RecordOf(const std::vector<uint8_t>& image, uint32_t sector, const std::string& name) {
  // User data starts 24 bytes into the raw sector.
  const uint8_t* data = image.data() + size_t(sector) * 2352 + 24;
  // The first byte of a record is its length, and a zero ends the list. The name's length is at
  // offset 32 and the name at 33. The first match wins, so "A1" would also find "A10.BIN;1".
  for (size_t at = 0; at + 33 < 2048 && data[at] != 0; at += data[at])
    if (std::string(reinterpret_cast<const char*>(data + at + 33), data[at + 32]).rfind(name, 0) ==
        0)
      return size_t(sector) * 2352 + 24 + at;
  // Cannot be mistaken for a hit, whose offset is at least 24.
  return 0;
}

} // namespace vellisk::testing
