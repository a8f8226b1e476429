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
#include "tools/system/page_buffer.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vellisk::ripcd {

// Every sector of the track, judged as the files are ripped (See) and the rest at the end (Finish).
// The judging (the codes made again) runs on the other processors while the files are written.
class SectorAudit {
public:
  SectorAudit(const SectorAudit&) = delete;
  SectorAudit& operator=(const SectorAudit&) = delete;
  ~SectorAudit();

  // `systemAreaBlocks`: the system area is ripped as 16 blocks of 2048 (else 12 sectors of 2336).
  // The descriptors, path tables and directories are known from here on; each file is told
  // (MarkFile) before its sectors are seen.
  SectorAudit(const DiscImage& image, const RippedVolume& volume, bool systemAreaBlocks);

  // What a file's sectors are to be as buildcd writes them: its `stream` and `streamSectors`
  // decide. Told again (a file taken for Form 1 data turned out a stream), it forgets what it
  // saw of the file.
  void MarkFile(const VolumeEntry& entry);

  // Raw sectors as read (`raw`, count x 2352 bytes): judged, and kept when buildcd would write
  // them otherwise. Where other processors judge, each reads the sectors again from the image
  // into a buffer of its own, and this returns at once; `raw` is only judged here where there
  // are none.
  void See(uint32_t first, uint32_t count, const uint8_t* raw);
  // Judges every sector not seen yet; the runs are complete after it. RipError when the image
  // could not be read.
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
  // Of those kept, the sectors of the system area (0-15) that its LICENSE file cannot give.
  uint32_t systemAreaSectors() const { return systemArea_; }

private:
  enum Expect : uint8_t {
    Unnamed,   // an empty Form 2 sector
    Given,     // written as the rip gives it: sync and address only
    Empty,     // an empty Form 2 sector that buildcd writes (system area, stream padding)
    Blocks,    // Form 1, submode data
    BlocksEnd, // Form 1, end of record and file
    Record,    // Form 1, end of record (the descriptor)
    FileData,  // a Form 1 file's sector
    FileEnd,   // its last sector: end of record and file, zeros after its last byte
    Stream,    // a stream's sector: codes as its sub-header says, an EDC of zero kept
  };
  struct Job {
    uint32_t first = 0;
    uint32_t count = 0;
    std::vector<bool> judge; // the sectors not judged before
  };
  struct Found {
    uint32_t sector = 0;
    std::vector<uint8_t> bytes;
  };
  void Mark(uint32_t first, uint32_t count, Expect expect, Expect last);
  bool AsBuilt(uint32_t sector, const uint8_t* raw) const;
  void Judge(const Job& job, const uint8_t* raw);
  void Work();
  void Drain(); // waits until every job handed over is judged; throws a worker's failure
  void Forget(uint32_t first, uint32_t count);

  const DiscImage& image_;
  std::vector<uint8_t> expect_;     // written by the caller's thread before the sectors are seen
  std::vector<uint32_t> lastBytes_; // a file's last sector: the bytes of it the file holds
  std::vector<bool> seen_;
  std::vector<Run> runs_;
  uint32_t unnamed_ = 0, codes_ = 0, systemArea_ = 0;

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<Job> jobs_;
  unsigned busy_ = 0;
  bool stop_ = false;
  std::vector<Found> found_;
  std::string failure_; // a worker's read that failed, said by Drain
  std::vector<std::thread> workers_;
};

// The descriptor and the records of the volume, with the raw runs named as files under `keep\`.
cdxa::KeptVolume GatherKept(const DiscImage& image, const RippedVolume& volume,
                            const std::vector<RippedFile>& ripped, const ListPlan& plan,
                            const SectorAudit& audit, std::vector<std::string>& losses);

// The path below the rip's folder of a run's file: keep\gap_000123.raw, keep\sector_000456.raw.
std::string KeptRunPath(const SectorAudit::Run& run);

} // namespace vellisk::ripcd
