// What a rip keeps beside its file list (cdxa/kept_volume.h): the descriptor, every directory
// record's own fields, and the raw sectors that buildcd would not write as the image has them:
// sectors that nothing of the volume names and that are not empty, and sectors of the volume
// whose sub-header or codes are not what buildcd writes (a Form 2 sector with a wrong EDC, a Form 1
// sector whose EDC or parity does not match its data, a file's last sector with bytes after its
// end). Each sector is judged by making it again as buildcd would from its own data and comparing
// the bytes.
#pragma once
#include "tools/cdxa/kept_volume.h"
#include "tools/ripcd/disc_image.h"
#include "tools/ripcd/list_plan.h"
#include "tools/ripcd/volume_reader.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vellisk::ripcd {

// Every sector of the track, judged as the files are ripped (See) and the rest at the end (Finish).
class SectorAudit {
public:
  // `systemAreaBlocks`: the system area is ripped as 16 blocks of 2048 (else 12 sectors of 2336).
  SectorAudit(const DiscImage& image, const RippedVolume& volume, bool systemAreaBlocks);

  // Raw sectors as read: judged, and kept when buildcd would write them otherwise.
  void See(uint32_t first, uint32_t count, const uint8_t* raw);
  // Reads and judges every sector not seen yet.
  void Finish();

  struct Run {
    uint32_t first = 0;
    uint32_t count = 0;
    bool unnamed = false; // sectors that nothing names; else sectors whose codes are not buildcd's
    std::vector<uint8_t> bytes;
  };
  const std::vector<Run>& runs() const { return runs_; }
  uint32_t unnamedSectors() const { return unnamed_; }
  uint32_t codeSectors() const { return codes_; }

private:
  enum Expect : uint8_t {
    Unnamed,    // an empty Form 2 sector
    Given,      // written as the rip gives it: sync and address only
    Empty,      // an empty Form 2 sector that buildcd writes (system area, stream padding)
    Blocks,     // Form 1, submode data
    BlocksEnd,  // Form 1, end of record and file
    Record,     // Form 1, end of record (the descriptor)
    FileData,   // a Form 1 file's sector
    FileEnd,    // its last sector: end of record and file, zeros after its last byte
    Stream,     // a stream's sector: codes as its sub-header says, an EDC of zero kept
  };
  void Mark(uint32_t first, uint32_t count, Expect expect, Expect last);
  bool AsBuilt(uint32_t sector, const uint8_t* raw) const;
  void Keep(uint32_t sector, const uint8_t* raw, bool unnamed);

  const DiscImage& image_;
  std::vector<uint8_t> expect_;
  std::vector<bool> seen_;
  std::map<uint32_t, uint32_t> lastBytes_; // a file's last sector: the bytes of it the file holds
  std::vector<Run> runs_;
  uint32_t unnamed_ = 0, codes_ = 0;
};

// The descriptor and the records of the volume, with the raw runs named as files under `keep\`.
cdxa::KeptVolume GatherKept(const DiscImage& image, const RippedVolume& volume,
                            const std::vector<RippedFile>& ripped, const ListPlan& plan,
                            const SectorAudit& audit, std::vector<std::string>& losses);

// The path below the rip's folder of a run's file: keep\gap_000123.raw, keep\sector_000456.raw.
std::string KeptRunPath(const SectorAudit::Run& run);

} // namespace vellisk::ripcd
