#include "tools/ripcd/boot_file.h"

#include "tools/cdxa/iso9660_records.h"
#include "tools/ripcd/game_tables.h"
#include "tools/ripcd/rip_error.h"

#include <cctype>
#include <map>

namespace vellisk::ripcd {

namespace {

struct RegionPrefix {
  char letter; // the third letter of the identifier: SLUS, SCES, SLPS ...
  int region;
};
constexpr RegionPrefix kRegionLetters[] = {{'U', 1}, {'E', 2}, {'P', 0}};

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
  if (version != std::string::npos) path.erase(version);
  const size_t blank = path.find_first_of(" \t");
  if (blank != std::string::npos) path.erase(blank); // arguments after the name
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::string BootValue(const std::vector<uint8_t>& systemCnf) {
  const std::string text(systemCnf.begin(), systemCnf.end());
  size_t begin = 0;
  while (begin < text.size()) {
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

bool HasStreamExtension(const std::string& name) {
  static const char* const kStream[] = {"XA", "XAS", "STR", "BSS", "ITP", "VBS", "EMS"};
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return false;
  const std::string extension = name.substr(dot + 1);
  for (const char* stream : kStream)
    if (extension == stream) return true;
  return false;
}

BootFacts FindBoot(const RippedVolume& volume, const std::vector<uint8_t>& systemCnf) {
  BootFacts boot;
  const bool haveCnf = FindEntry(volume, "SYSTEM.CNF") != std::string::npos;
  std::string path = haveCnf ? BootPathOf(BootValue(systemCnf)) : "PSX.EXE";
  if (haveCnf && path.empty())
    throw RipError("SYSTEM.CNF names no boot executable (no line BOOT = cdrom:\\NAME;1)");
  boot.executable = FindEntry(volume, path);
  if (boot.executable == std::string::npos || volume.entries[boot.executable].isDirectory)
    throw RipError(haveCnf
                       ? "SYSTEM.CNF boots " + path + ", which the volume does not hold"
                       : "the volume holds neither SYSTEM.CNF nor PSX.EXE: no PlayStation disc");
  boot.bootName = volume.entries[boot.executable].name;
  for (char c : boot.bootName)
    if (c != '_' && c != '.') boot.identifier += c;
  if (!haveCnf) {
    boot.identifier = volume.volumeIdentifier.empty() ? "PSX" : volume.volumeIdentifier;
    boot.note = "no SYSTEM.CNF: the identifier is the volume's";
  }
  for (const auto& prefix : kRegionLetters)
    if (boot.identifier.size() > 2 &&
        std::toupper((unsigned char)boot.identifier[2]) == prefix.letter)
      boot.region = prefix.region;
  return boot;
}

TableMatch MatchTable(const RippedVolume& volume, const BootFacts& boot,
                      const std::vector<uint8_t>& executable) {
  TableMatch match;
  const GameTable* table = GameTableOf(boot.identifier);
  if (!table || uint64_t(table->offset) + uint64_t(table->entries) * 8 > executable.size())
    return match;
  match.present = true;
  match.offset = table->offset;
  match.entries = table->entries;

  std::multimap<std::pair<uint32_t, uint32_t>, size_t> byPlace; // (sector, length) -> file
  std::vector<size_t> emptyFiles;
  for (size_t i = 1; i < volume.entries.size(); ++i) {
    const VolumeEntry& entry = volume.entries[i];
    if (entry.isDirectory) continue;
    if (entry.size == 0)
      emptyFiles.push_back(i);
    else
      byPlace.emplace(std::make_pair(entry.extent, entry.size), i);
  }
  std::vector<bool> taken(volume.entries.size(), false);
  for (uint32_t i = 0; i < table->entries; ++i) {
    const uint8_t* entry = executable.data() + table->offset + size_t(i) * 8;
    const uint32_t length = cdxa::GetLittle32(entry);
    const uint32_t sector = cdxa::GetLittle32(entry + 4) & 0xFFFFFF;
    if (length == 0) {
      const bool stream = entry[7] == 0xFF;
      size_t found = std::string::npos;
      for (size_t file : emptyFiles)
        if (!taken[file] && HasStreamExtension(volume.entries[file].name) == stream) {
          found = file;
          break;
        }
      if (found == std::string::npos) {
        ++match.empty;
        continue;
      }
      taken[found] = true;
      match.order.push_back(found);
      continue;
    }
    size_t found = std::string::npos;
    const auto range = byPlace.equal_range({sector, length});
    for (auto it = range.first; it != range.second; ++it)
      if (!taken[it->second]) {
        found = it->second;
        break;
      }
    if (found == std::string::npos) {
      ++match.strays;
      continue;
    }
    taken[found] = true;
    match.order.push_back(found);
    ++match.named;
  }
  return match;
}

} // namespace vellisk::ripcd
