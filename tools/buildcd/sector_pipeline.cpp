#include "tools/buildcd/sector_pipeline.h"

#include "tools/cdxa/sector_codes.h"
#include "tools/cdxa/sector_format.h"

#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

namespace vellisk::buildcd {

namespace {

void PrepareBatch(SectorBatch& batch, size_t sectors) {
  const size_t bytes = sectors * cdxa::kRawSectorSize;
  if (batch.raw.size() != bytes) {
    batch.raw.Resize(bytes);
    std::memset(batch.raw.data(), 0, bytes);
  }
  batch.codes.resize(sectors);
  batch.count = 0;
}

void RunInline(const FillBatch& fill, const WriteBytes& write, size_t batchSectors) {
  SectorBatch batch;
  for (;;) {
    PrepareBatch(batch, batchSectors);
    if (!fill(batch)) return;
    EncodeBatch(batch);
    write(batch.raw.data(), batch.count * cdxa::kRawSectorSize);
  }
}

// Batch k lives in slot k % slots; a slot is filled again only once the writer has written it.
// Each role waits on a condition of its own and is woken only by the step it waits for (the
// filler by a freed slot, an encoder by a filled batch, the writer by an encoded one): a wake-up
// for all at every step costs each thread a turn at the lock, and where waking a thread is dear
// (under Wine every wake-up is a call to its server) that cost was most of a build's time.
class Pipeline {
public:
  Pipeline(const WriteBytes& write, unsigned encoders, size_t batchSectors)
      : write_(write), slots_(2 * encoders + 2) {
    for (auto& slot : slots_) PrepareBatch(slot.batch, batchSectors);
    for (unsigned i = 0; i < encoders; ++i) threads_.emplace_back([this] { Encode(); });
    threads_.emplace_back([this] { Write(); });
  }

  void Fill(const FillBatch& fill, size_t batchSectors) {
    try {
      for (size_t sequence = 0;; ++sequence) {
        Slot& slot = slots_[sequence % slots_.size()];
        {
          std::unique_lock<std::mutex> lock(mutex_);
          slotFreed_.wait(lock, [&] { return slot.state == State::Free || failure_; });
          if (failure_) break;
        }
        PrepareBatch(slot.batch, batchSectors);
        const bool more = fill(slot.batch);
        std::unique_lock<std::mutex> lock(mutex_);
        if (!more) {
          fillDone_ = true;
          lock.unlock();
          batchFilled_.notify_all();  // the encoders end
          batchEncoded_.notify_one(); // so may the writer
          break;
        }
        slot.state = State::Filled;
        filled_ = sequence + 1;
        lock.unlock();
        batchFilled_.notify_one();
      }
    } catch (...) {
      Fail(std::current_exception());
    }
    for (auto& thread : threads_) thread.join();
    if (failure_) std::rethrow_exception(failure_);
  }

private:
  enum class State { Free, Filled, Encoded };
  struct Slot {
    SectorBatch batch;
    State state = State::Free;
  };

  void Fail(std::exception_ptr failure) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!failure_) failure_ = failure;
    }
    slotFreed_.notify_all();
    batchFilled_.notify_all();
    batchEncoded_.notify_all();
  }

  void Encode() {
    for (;;) {
      size_t sequence;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        batchFilled_.wait(lock, [&] { return nextToEncode_ < filled_ || fillDone_ || failure_; });
        if (failure_ || nextToEncode_ >= filled_) return; // the filler has finished
        sequence = nextToEncode_++;
      }
      Slot& slot = slots_[sequence % slots_.size()];
      EncodeBatch(slot.batch);
      bool writerWaits;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        slot.state = State::Encoded;
        writerWaits = sequence == nextToWrite_;
      }
      if (writerWaits) batchEncoded_.notify_one();
    }
  }

  void Write() {
    try {
      for (size_t sequence = 0;; ++sequence) {
        Slot& slot = slots_[sequence % slots_.size()];
        {
          std::unique_lock<std::mutex> lock(mutex_);
          nextToWrite_ = sequence;
          batchEncoded_.wait(lock, [&] {
            return (sequence < filled_ && slot.state == State::Encoded) ||
                   (fillDone_ && sequence >= filled_) || failure_;
          });
          if (failure_ || sequence >= filled_) return;
        }
        write_(slot.batch.raw.data(), slot.batch.count * cdxa::kRawSectorSize);
        {
          std::lock_guard<std::mutex> lock(mutex_);
          slot.state = State::Free;
        }
        slotFreed_.notify_one();
      }
    } catch (...) {
      Fail(std::current_exception());
    }
  }

  const WriteBytes& write_;
  std::vector<Slot> slots_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable slotFreed_;    // the filler waits here
  std::condition_variable batchFilled_;  // the encoders
  std::condition_variable batchEncoded_; // the writer
  size_t filled_ = 0;
  size_t nextToEncode_ = 0;
  size_t nextToWrite_ = 0; // the batch the writer waits for
  bool fillDone_ = false;
  std::exception_ptr failure_;
};

} // namespace

void EncodeBatch(SectorBatch& batch) {
  for (size_t i = 0; i < batch.count; ++i)
    cdxa::EncodeSector(batch.raw.data() + i * cdxa::kRawSectorSize, batch.codes[i]);
}

void RunSectorPipeline(const FillBatch& fill, const WriteBytes& write, unsigned encoders,
                       size_t batchSectors) {
  if (encoders <= 1) {
    RunInline(fill, write, batchSectors);
    return;
  }
  Pipeline(write, encoders, batchSectors).Fill(fill, batchSectors);
}

} // namespace vellisk::buildcd
