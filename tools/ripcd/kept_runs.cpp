/*
 * Gathers the sectors marked by the audit into runs and copies each run's raw sectors from the
 * image to a file of its own. KeptRunsOf builds the runs, which the other functions take as they
 * are. KeptRunName is the one source of file names, both for the paths that are listed and for the
 * files written. WriteKeptRuns sends all runs through a single FileWriter, one file after another.
 */
#include "tools/ripcd/kept_runs.h"

#include "tools/cdxa/iso9660_records.h"
#include "tools/cdxa/sector_format.h"
#include "tools/ripcd/file_writer.h"
#include "tools/ripcd/rip_error.h"
#include "tools/system/page_buffer.h"
#include "tools/system/tool_system.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vellisk::ripcd {

namespace fs = std::filesystem;

std::vector<KeptRun> KeptRunsOf(const SectorAudit& audit) {
  std::vector<KeptRun> runs;
  for (uint32_t sector = 0; sector < audit.sectors(); ++sector) {
    if (!audit.found(sector)) continue;
    const bool unnamed = audit.unnamed(sector);
    // A skipped sector or a change of kind starts a new run: 100 and 101 named, 102 and 104
    // unnamed give runs at 100 (2 sectors), 102 (1) and 104 (1).
    if (runs.empty() || runs.back().first + runs.back().count != sector ||
        runs.back().unnamed != unnamed)
      runs.push_back({sector, 0, unnamed});
    ++runs.back().count;
  }
  return runs;
}

uint32_t SystemAreaSectorsOf(const std::vector<KeptRun>& runs) {
  uint32_t sectors = 0;
  for (const KeptRun& run : runs)
    if (run.unnamed && run.first < cdxa::kSystemAreaSectors)
      sectors += std::min(run.first + run.count, cdxa::kSystemAreaSectors) - run.first;
  return sectors;
}

namespace {

// Runs do not overlap, so the first sector makes each name unique.
std::string KeptRunName(const KeptRun& run) {
  char name[64];
  std::snprintf(name, sizeof(name), "%s_%06u.raw", run.unnamed ? "gap" : "sector",
                unsigned(run.first));
  return name;
}

} // namespace

std::string KeptRunPath(const KeptRun& run) { return "keep\\" + KeptRunName(run); }

void WriteKeptRuns(const DiscImage& image, const std::vector<KeptRun>& runs,
                   const fs::path& staged, const fs::path& shown) {
  if (runs.empty()) return;
  if (!toolsystem::CreateFolders(staged.string()))
    throw RipError("cannot create the folder " + shown.string());
  FileWriter writer(size_t(kReadSectors) * cdxa::kRawSectorSize);
  toolsystem::PageBuffer raw;
  for (const KeptRun& run : runs) {
    const std::string name = KeptRunName(run);
    const std::string target = (shown / name).string();
    toolsystem::FileHandle file(toolsystem::CreateOutputFile((staged / name).string()));
    if (!file) throw RipError("cannot create " + target);
    const uint64_t bytes = uint64_t(run.count) * cdxa::kRawSectorSize;
    if (toolsystem::ReserveRoom(file.get(), bytes) == toolsystem::FileRoom::NoRoom)
      throw RipError("cannot write " + target + ": the disk has no room for it");
    writer.Begin(std::move(file), target);
    // Ends the file on every way out of this pass, also when a read throws, and before the next
    // run's Begin.
    struct Ender {
      FileWriter& writer;
      ~Ender() { writer.End(); }
    } ender{writer};
    uint64_t written = 0;
    // The last piece may be shorter: 2 * kReadSectors + 5 sectors take three passes, the last of
    // 5.
    for (uint32_t done = 0; done < run.count;) {
      const uint32_t count = std::min(kReadSectors, run.count - done);
      image.Read(run.first + done, count, raw);
      const size_t size = size_t(count) * cdxa::kRawSectorSize;
      toolsystem::PageBuffer out = writer.Take(written);
      std::memcpy(out.data(), raw.data(), size);
      writer.Write(std::move(out), size);
      written += size;
      done += count;
    }
  }
  writer.Flush();
}

} // namespace vellisk::ripcd
