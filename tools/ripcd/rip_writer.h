// Writing what a build needs: the files of the volume into a folder (Form 1 files byte for byte,
// streams as 2336-byte sectors, sub-header first), and the system area as the LICENSE file that
// buildcd turns back into the same sectors (data in sectors 12 to 15 is kept raw, sector_audit.h).
#pragma once
#include "tools/ripcd/disc_image.h"
#include "tools/ripcd/list_plan.h"
#include "tools/ripcd/sector_audit.h"
#include "tools/ripcd/volume_reader.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vellisk::ripcd {

using RipProgress = std::function<void(uint64_t doneSectors, uint64_t totalSectors)>;

// Writes every directory and file below `folder` (a folder of the system, created here) and
// notes in `volume` which files turned out to be streams; `audit` sees every sector read. RipError
// on a failed read or write.
std::vector<RippedFile> ExtractFiles(const DiscImage& image, RippedVolume& volume,
                                     const std::string& folder, const RipProgress& progress,
                                     SectorAudit& audit);

// The bytes of one Form 1 file (the boot executable, SYSTEM.CNF), read into memory.
std::vector<uint8_t> ReadFileBytes(const DiscImage& image, const VolumeEntry& entry);

struct SystemAreaFile {
  std::vector<uint8_t> bytes; // 28,032 (12 sectors of 2336 bytes) or 32,768 (16 blocks)
};
SystemAreaFile ReadSystemArea(const DiscImage& image);

} // namespace vellisk::ripcd
