/*
 * Finds the boot executable of a volume and matches the entries of its file table to the volume's
 * files. FindBoot reads the path from SYSTEM.CNF, or falls back to a generic name, and derives the
 * identifier and region. MatchProfileTable uses that identifier to find where the table lies, and
 * MatchTable then pairs each entry with a file by sector and length, giving a file to one slot at
 * most. A missing boot file raises RipError, while a missing table merely yields a match that is
 * not present.
 */
#include "tools/ripcd/boot_file.h"

#include "discrules/game_tables.h"
#include "discrules/list_arithmetic.h"
#include "discrules/regions.h"
#include "tools/ripcd/rip_error.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace vellisk::ripcd {

namespace {

std::string Trim(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t");
  const size_t end = text.find_last_not_of(" \t\r");
  return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

// "cdrom:\SLUS_007.47;1" -> "SLUS_007.47"; "cdrom:\GAME\MAIN.EXE;1" -> "GAME\MAIN.EXE"
std::string BootPathOf(const std::string& value) {
  std::string path = value;
  const size_t colon = path.find(':');
  if (colon != std::string::npos) path.erase(0, colon + 1);
  while (!path.empty() && (path[0] == '\\' || path[0] == '/')) path.erase(0, 1);
  const size_t version = path.find(';');
  // The version goes first, along with anything after it; a value without a version still has its
  // arguments cut at the first blank below.
  if (version != std::string::npos) path.erase(version);
  const size_t blank = path.find_first_of(" \t");
  if (blank != std::string::npos) path.erase(blank); // arguments after the name
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// Returns the value of the first line whose key is BOOT in upper or lower case, with blanks around
// key and value dropped. Empty when there is no such line.
std::string BootValue(const std::vector<uint8_t>& systemCnf) {
  const std::string text(systemCnf.begin(), systemCnf.end());
  size_t begin = 0;
  while (begin < text.size()) {
    // CR and LF each end a line, so a CR LF pair yields an extra empty line, which is skipped for
    // want of an equals sign.
    size_t end = text.find_first_of("\r\n", begin);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(begin, end - begin);
    begin = end + 1;
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string key = Trim(line.substr(0, equals));
    for (char& c : key) c = char(std::toupper((unsigned char)c));
    if (key == "BOOT") return Trim(line.substr(equals + 1));
  }
  return {};
}

} // namespace

BootFacts FindBoot(const RippedVolume& volume, const std::vector<uint8_t>& systemCnf) {
  BootFacts boot;
  // The volume decides whether SYSTEM.CNF exists, not the bytes passed in: an empty file that is
  // present raises the error below and does not fall back to the generic name.
  const bool haveCnf = FindEntry(volume, "SYSTEM.CNF") != std::string::npos;
  std::string path = haveCnf ? BootPathOf(BootValue(systemCnf)) : discrules::kGenericBootName;
  if (haveCnf && path.empty())
    throw RipError("SYSTEM.CNF names no boot executable (no line BOOT = cdrom:\\NAME;1)");
  boot.executable = FindEntry(volume, path);
  if (boot.executable == std::string::npos || volume.entries[boot.executable].isDirectory)
    throw RipError(haveCnf
                       ? "SYSTEM.CNF boots " + path + ", which the volume does not hold"
                       : "the volume holds neither SYSTEM.CNF nor PSX.EXE: no PlayStation disc");
  boot.bootName = volume.entries[boot.executable].name;
  boot.identifier = discrules::IdentifierOfBootName(boot.bootName);
  if (!haveCnf) {
    // Replaces the identifier made from the boot name, and must precede the region, which is
    // derived from whichever identifier stands.
    boot.identifier = volume.volumeIdentifier.empty() ? "PSX" : volume.volumeIdentifier;
    boot.note = "no SYSTEM.CNF: the identifier is the volume's";
  }
  boot.region = discrules::RegionOfIdentifier(boot.identifier);
  return boot;
}

TableMatch MatchTable(const RippedVolume& volume, const discrules::TablePlace& place,
                      const std::vector<uint8_t>& executable) {
  TableMatch match;
  // Summed in 64 bits so that a large offset cannot wrap and pass the test. On this return
  // `present` is still false.
  if (uint64_t(place.offset) + uint64_t(place.entries) * discrules::kEntrySize > executable.size())
    return match;
  match.present = true;
  match.place = place;

  // A multimap, because several files can share both sector and length; each then remains
  // available to an entry of its own.
  std::multimap<std::pair<uint32_t, uint32_t>, size_t> byPlace; // (sector, length) -> file
  std::vector<size_t> emptyFiles;
  for (size_t i = 1; i < volume.entries.size(); ++i) {
    const VolumeEntry& entry = volume.entries[i];
    if (entry.isDirectory) continue;
    if (entry.size == 0)
      emptyFiles.push_back(i);
    else
      byPlace.emplace(std::make_pair(entry.extent, entry.size), i);
    // A stream recorded as sectors x 2048 is named by the length of its 2336-byte sectors too.
    const uint32_t streamLength = entry.streamSectors * uint32_t(cdxa::kXaSectorSize);
    // Such a stream gets a second key: 100 sectors recorded as 204800 bytes are also found under
    // 233600. Both keys lead to the same file, and `taken` keeps it from filling two slots.
    if (entry.stream && streamLength != 0 && streamLength != entry.size)
      byPlace.emplace(std::make_pair(entry.extent, streamLength), i);
  }
  std::vector<bool> taken(volume.entries.size(), false);
  size_t used = 0; // slots up to the last that holds anything
  for (uint32_t i = 0; i < uint32_t(place.entries); ++i) {
    const uint8_t* bytes = executable.data() + place.offset + size_t(i) * discrules::kEntrySize;
    TableSlot slot;
    slot.values = discrules::GetEntry(bytes);
    const discrules::TableEntry& entry = slot.values;
    if (entry.length == 0) {
      // The table writer marks a stream by its name, so an empty stream is known by it too.
      const bool stream = entry.check == discrules::kStreamCheckByte;
      // The sector is not compared here: an empty entry takes the first free empty file, in volume
      // order, that agrees on being a stream.
      for (size_t file : emptyFiles)
        if (!taken[file] && discrules::IsTableStreamName(volume.entries[file].name) == stream) {
          slot.file = file;
          break;
        }
      // Counts every unmatched entry of length 0, including those that the trimming at the end
      // removes from `slots`.
      if (slot.file == std::string::npos) ++match.empty;
    } else {
      // Equal keys come back in the order they were inserted, so files sharing a place are given
      // out in volume order.
      const auto range = byPlace.equal_range({entry.sector, entry.length});
      for (auto it = range.first; it != range.second; ++it)
        if (!taken[it->second]) {
          slot.file = it->second;
          break;
        }
      ++(slot.file == std::string::npos ? match.strays : match.named);
    }
    if (slot.file != std::string::npos) taken[slot.file] = true;
    // A slot without a file still holds something if any byte is set, so strays keep their place,
    // as does an empty entry with a check byte.
    const bool holds =
        slot.file != std::string::npos ||
        std::any_of(bytes, bytes + discrules::kEntrySize, [](uint8_t b) { return b; });
    match.slots.push_back(slot);
    if (holds) used = match.slots.size();
  }
  // Drops the unused tail but keeps gaps: if slots 0 and 2 of five hold something, three remain
  // and slot 1 stays, so an index in `slots` is still the entry's index in the table.
  match.slots.resize(used);
  return match;
}

TableMatch MatchProfileTable(const RippedVolume& volume, const BootFacts& boot,
                             const std::vector<uint8_t>& executable) {
  const discrules::ProfileRow* row = discrules::GameTableOf(boot.identifier);
  // An unknown game gives a default result, whose `present` is false, just as an executable too
  // short does.
  if (!row) return {};
  return MatchTable(volume, discrules::PlaceOfProfile(*row), executable);
}

} // namespace vellisk::ripcd
