// What the sector audit found, gathered into runs of sectors that follow each other and are of one
// kind (named or not), and each run written to its file under the rip's `keep\`. The sectors are
// read again from the image a piece at a time and written through the file writer's thread, so
// the bytes of no more than a few pieces are held, however many sectors a disc keeps.
#pragma once
#include "tools/ripcd/disc_image.h"
#include "tools/ripcd/sector_audit.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vellisk::ripcd {

struct KeptRun {
  uint32_t first = 0;
  uint32_t count = 0;
  bool unnamed = false; // sectors that nothing names; else sectors whose codes are not buildcd's
};

// After the audit's Finish, in the order of their sectors.
std::vector<KeptRun> KeptRunsOf(const SectorAudit& audit);

// Of the runs' sectors, those of the system area (0-15) that its LICENSE file cannot give.
uint32_t SystemAreaSectorsOf(const std::vector<KeptRun>& runs);

// The path below the rip's folder of a run's file: keep\gap_000123.raw, keep\sector_000456.raw.
std::string KeptRunPath(const KeptRun& run);

// Writes every run's raw sectors into its file in `staged` (the rip's keep folder as it is made,
// created here when a run is kept); messages name the file in `shown` (FOLDER\keep), where it is
// going. RipError when the image cannot be read or a file written.
void WriteKeptRuns(const DiscImage& image, const std::vector<KeptRun>& runs,
                   const std::filesystem::path& staged, const std::filesystem::path& shown);

} // namespace vellisk::ripcd
