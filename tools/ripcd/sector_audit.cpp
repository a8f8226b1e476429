#include "tools/ripcd/sector_audit.h"

#include "tools/cdxa/iso9660_records.h"
#include "tools/ripcd/rip_error.h"
#include "tools/system/page_buffer.h"
#include "tools/system/tool_system.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace vellisk::ripcd {

SectorAudit::SectorAudit(const DiscImage& image, const RippedVolume& volume,
                         size_t systemAreaBytes)
    : image_(image), expect_(image.facts().sectors, cdxa::kEmptySector),
      named_(image.facts().sectors, false), seen_(image.facts().sectors, false),
      found_(image.facts().sectors, 0) {
  // The system area's empty sectors are buildcd's padding, which names nothing: what another
  // tool put there (the end of a licence mastered as Form 1 data) is kept as a gap, and written
  // back in place of the padding.
  for (uint32_t n = 0; n < cdxa::kSystemAreaSectors; ++n) {
    const cdxa::BuiltSector built = cdxa::SystemAreaSector(systemAreaBytes, n);
    if (built.kind != cdxa::BuiltKind::Empty) Mark(n, {1, built, built});
  }
  Mark(cdxa::kVolumeDescriptorSector, cdxa::DescriptorRun());
  Mark(cdxa::kVolumeDescriptorSector + 1, cdxa::TerminatorRun());
  for (uint32_t place : volume.pathTables)
    if (place != 0) Mark(place, cdxa::TableRun(volume.pathTableSectors));
  for (const VolumeEntry& entry : volume.entries)
    if (entry.isDirectory) Mark(entry.extent, cdxa::TableRun(SpanOf(entry)));
}

void SectorAudit::MarkFile(const VolumeEntry& entry) {
  const uint32_t span = SpanOf(entry);
  if (span == 0) return;
  Forget(entry.extent, span);
  if (entry.stream) {
    const cdxa::BuiltRun stream = cdxa::StreamRun(entry.streamSectors, span);
    Mark(entry.extent, stream);
    Mark(entry.extent + stream.count, cdxa::StreamPaddingRun(entry.streamSectors, span));
  } else {
    Mark(entry.extent, cdxa::SourceFileRun(entry.size, span));
  }
}

SectorAudit::~SectorAudit() { StopHelpers(); }

// Started with the first sectors seen, once the rip's own threads run: the helpers are the ones
// a system short of threads or memory goes without.
void SectorAudit::StartHelpers() {
  started_ = true;
  const unsigned helpers = toolsystem::AvailableProcessors();
  workers_.reserve(helpers); // so that only a thread's start can fail below
  try {
    for (unsigned i = 1; i < helpers; ++i) workers_.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
    // A system that grants no more threads: the audit runs on those it has, or on this one.
  }
}

void SectorAudit::StopHelpers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

void SectorAudit::Work() {
  toolsystem::PageBuffer raw; // the sectors read again here: the caller's buffer is its own
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
    if (jobs_.empty()) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    ++busy_;
    lock.unlock();
    std::string failure;
    try {
      image_.Read(job.first, job.count, raw);
      Judge(job, raw.data());
    } catch (const RipError& error) {
      failure = error.what();
    } catch (const std::bad_alloc&) {
      failure = "not enough memory to read sectors " + std::to_string(job.first) + " to " +
                std::to_string(job.first + job.count - 1) + " again for their audit";
    }
    lock.lock();
    if (!failure.empty() && failure_.empty()) failure_ = failure;
    --busy_;
    done_.notify_all();
  }
}

// Each job's sectors are its own: no other thread writes their bytes of found_ meanwhile.
void SectorAudit::Judge(const Job& job, const uint8_t* raw) {
  for (uint32_t i = 0; i < job.count; ++i) {
    if (!job.judge[i]) continue;
    const uint32_t sector = job.first + i;
    found_[sector] =
        !cdxa::IsBuiltAs(raw + size_t(i) * cdxa::kRawSectorSize, sector, expect_[sector]);
  }
}

void SectorAudit::Drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return jobs_.empty() && busy_ == 0; });
  if (!failure_.empty()) throw RipError(failure_);
}

// The sectors are judged anew: what was found of them goes.
void SectorAudit::Forget(uint32_t first, uint32_t count) {
  const uint64_t end = std::min<uint64_t>(uint64_t(first) + count, seen_.size());
  bool seen = false;
  for (uint64_t s = first; s < end && !seen; ++s) seen = seen_[s];
  if (!seen) return; // told before its sectors were read: nothing to forget
  Drain();
  for (uint64_t s = first; s < end; ++s) {
    seen_[s] = false;
    found_[s] = 0;
  }
}

void SectorAudit::Mark(uint32_t first, const cdxa::BuiltRun& built) {
  for (uint32_t i = 0; i < built.count && uint64_t(first) + i < expect_.size(); ++i) {
    expect_[first + i] = built.At(i);
    named_[first + i] = true;
  }
}

void SectorAudit::See(uint32_t first, uint32_t count, const uint8_t* raw) {
  if (!image_.facts().raw) return; // a .iso holds no codes
  Job job;
  job.first = first;
  job.count = count;
  job.judge.assign(count, false);
  bool any = false;
  for (uint32_t i = 0; i < count && uint64_t(first) + i < seen_.size(); ++i)
    if (!seen_[first + i]) seen_[first + i] = job.judge[i] = any = true;
  if (!any) return;
  if (!started_) StartHelpers();
  if (workers_.empty()) {
    Judge(job, raw);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void SectorAudit::Finish() {
  if (!image_.facts().raw) return;
  toolsystem::PageBuffer raw;
  const uint32_t total = uint32_t(seen_.size());
  for (uint32_t first = 0; first < total;) {
    while (first < total && seen_[first]) ++first;
    uint32_t end = first;
    while (end < total && !seen_[end] && end - first < kReadSectors) ++end;
    if (end == first) break;
    if (!started_) StartHelpers();
    if (workers_.empty()) image_.Read(first, end - first, raw);
    See(first, end - first, raw.data());
    first = end;
  }
  Drain();
  StopHelpers(); // their stacks and buffers go before the kept runs are written
}

} // namespace vellisk::ripcd
