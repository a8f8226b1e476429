#include "tools/ripcd/subchannel_rip.h"

#include "discrules/path_form.h"
#include "tools/ripcd/path_names.h"
#include "tools/ripcd/rip_error.h"
#include "tools/system/tool_system.h"

namespace vellisk::ripcd {

namespace {

// A sub-channel file holds some bytes a sector; anything larger is something else.
constexpr uint64_t kLargestSubchannelFile = 1 << 22;

std::vector<uint8_t> ReadWhole(const std::string& shown) {
  toolsystem::DataFileFault fault;
  toolsystem::FileHandle file(toolsystem::OpenDataFile(discrules::SystemPathOf(shown), fault));
  if (!file) throw RipError(toolsystem::DataFileProblem(fault, shown));
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof(buffer), file.get())) > 0 &&
         bytes.size() <= kLargestSubchannelFile)
    bytes.insert(bytes.end(), buffer, buffer + got);
  if (std::ferror(file.get())) throw RipError("cannot read " + shown);
  if (bytes.size() > kLargestSubchannelFile)
    throw RipError(shown + " is larger than 4 MiB: no sub-channel file");
  return bytes;
}

} // namespace

std::optional<RippedSubchannel> FindSubchannel(const std::string& imagePath,
                                               const std::string& dataShown) {
  static const struct {
    const char* extension;
    cdxa::SubchannelForm form;
  } kNames[] = {{".sbi", cdxa::SubchannelForm::Sbi},
                {".SBI", cdxa::SubchannelForm::Sbi},
                {".lsd", cdxa::SubchannelForm::Lsd},
                {".LSD", cdxa::SubchannelForm::Lsd}};
  for (const std::string& stem : {StemOf(imagePath), StemOf(dataShown)})
    for (const auto& name : kNames) {
      const std::string candidate = stem + name.extension;
      if (toolsystem::LookAt(discrules::SystemPathOf(candidate)).kind ==
          toolsystem::PathKind::Missing)
        continue;
      RippedSubchannel found;
      found.shown = candidate;
      found.bytes = ReadWhole(candidate);
      std::string problem;
      if (!cdxa::ReadSubchannelFile(found.bytes, name.form, found.file, problem))
        throw RipError(candidate + ": " + problem +
                       ": the protection's sub-channel cannot be carried; mend or remove it");
      return found;
    }
  return std::nullopt;
}

std::vector<cdxa::ProtectedSector> ProtectedSectors(const DiscImage& image,
                                                    const RippedVolume& volume,
                                                    const cdxa::SubchannelFile& file) {
  std::vector<cdxa::ProtectedSector> sectors;
  std::vector<uint8_t> bytes(image.sectorSize());
  for (const uint32_t sector : file.sectors) {
    if (sector >= image.facts().sectors) continue; // past the data track: its bytes do not move
    image.Read(sector, 1, bytes.data());
    toolsystem::ContentHasher crc(toolsystem::kCrc32);
    crc.Add(bytes.data(), bytes.size());
    cdxa::ProtectedSector protectedSector{sector, crc.Finish().crc32, "-"};
    for (const VolumeEntry& entry : volume.entries) {
      const uint32_t length = (entry.size + cdxa::kLogicalBlockSize - 1) / cdxa::kLogicalBlockSize;
      if (entry.audioTrack == 0 && sector >= entry.extent &&
          sector < entry.extent + std::max<uint32_t>(length, 1)) {
        protectedSector.holder = "\\" + entry.path;
        if (!entry.isDirectory) break;
      }
    }
    sectors.push_back(protectedSector);
  }
  return sectors;
}

} // namespace vellisk::ripcd
