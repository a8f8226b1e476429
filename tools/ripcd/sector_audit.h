// Every sector of a data track judged as buildcd would make it (cdxa/built_sectors.h): made again
// from its own data and compared. The sectors that compare unlike are what a rip keeps raw: sectors
// that nothing of the volume names and that are not empty, and sectors of the volume whose
// sub-header or codes are not buildcd's (a Form 2 sector with a wrong EDC, a Form 1 sector whose EDC
// or parity does not match its data, a file's last sector with bytes after its end). The judging
// (the codes made again) runs on the other processors while the files are written.
#pragma once
#include "tools/cdxa/built_sectors.h"
#include "tools/ripcd/disc_image.h"
#include "tools/ripcd/volume_reader.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vellisk::ripcd {

class SectorAudit {
public:
  SectorAudit(const SectorAudit&) = delete;
  SectorAudit& operator=(const SectorAudit&) = delete;
  ~SectorAudit();

  // `systemAreaBytes`: the size of the system area as ripped (cdxa::SystemAreaSector). The
  // descriptors, path tables and directories are known from here on; each file is told
  // (MarkFile) before its sectors are seen.
  SectorAudit(const DiscImage& image, const RippedVolume& volume, size_t systemAreaBytes);

  // What a file's sectors are to be as buildcd writes them: its `stream` and `streamSectors`
  // decide. Told again (a file taken for Form 1 data turned out a stream), it forgets what it
  // saw of the file.
  void MarkFile(const VolumeEntry& entry);

  // Raw sectors as read (`raw`, count x 2352 bytes), judged. Where other processors judge, each
  // reads the sectors again from the image into a buffer of its own, and this returns at once;
  // `raw` is only judged here where there are none.
  void See(uint32_t first, uint32_t count, const uint8_t* raw);
  // Judges every sector not seen yet; what was found is complete after it. RipError when the
  // image could not be read.
  void Finish();

  // After Finish: the sectors that buildcd would write otherwise, and whether nothing names one.
  uint32_t sectors() const { return uint32_t(found_.size()); }
  bool found(uint32_t sector) const { return found_[sector] != 0; }
  bool unnamed(uint32_t sector) const { return !named_[sector]; }

private:
  struct Job {
    uint32_t first = 0;
    uint32_t count = 0;
    std::vector<bool> judge; // the sectors not judged before
  };
  void Mark(uint32_t first, const cdxa::BuiltRun& built);
  void Judge(const Job& job, const uint8_t* raw);
  void StartHelpers();
  void StopHelpers();
  void Work();
  void Drain(); // waits until every job handed over is judged; throws a worker's failure
  void Forget(uint32_t first, uint32_t count);

  const DiscImage& image_;
  // Written by the caller's thread before the sectors are seen.
  std::vector<cdxa::BuiltSector> expect_;
  std::vector<bool> named_;
  std::vector<bool> seen_;
  // One byte a sector, so that workers judging other sectors never share a byte.
  std::vector<uint8_t> found_;

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<Job> jobs_;
  unsigned busy_ = 0;
  bool started_ = false, stop_ = false;
  std::string failure_; // a worker's read that failed, said by Drain
  std::vector<std::thread> workers_;
};

} // namespace vellisk::ripcd
