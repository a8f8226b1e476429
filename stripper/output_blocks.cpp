/*
 * Double buffering between one caller and one writer thread. The caller alternates Room() and
 * Used(), then ends with Finish(); HandOver() gives the filled block away and swaps to the other.
 * mutex_ guards the hand-over fields, and changed_ wakes whichever side waits on busy_. Without a
 * thread the same calls write inline.
 */
#include "stripper/output_blocks.h"

#include <cerrno>
#include <system_error>

namespace vellisk {

OutputBlocks::OutputBlocks(std::FILE* stream, std::size_t block_size) : stream_(stream) {
  blocks_[0].resize(block_size);
  blocks_[1].resize(block_size);
  try {
    writer_ = std::thread([this] { WriteBlocks(); });
  } catch (const std::system_error&) {
    // No thread to be had: each block is written where it is handed over.
  }
}

OutputBlocks::~OutputBlocks() {
  if (!writer_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  writer_.join();
}

unsigned char* OutputBlocks::Room(std::size_t& size) {
  std::vector<unsigned char>& block = blocks_[filling_];
  if (used_ == block.size()) {
    if (!HandOver()) return nullptr;
    return Room(size);
  }
  // With 1 MiB blocks and 2336-byte parts, 448 parts leave 2048 bytes here; the next part puts its
  // last 288 in the following block.
  size = block.size() - used_;
  return block.data() + used_;
}

bool OutputBlocks::HandOver() {
  if (!writer_.joinable()) {
    const bool written = Write(blocks_[filling_].data(), used_);
    used_ = 0;
    if (!written) errno = error_;
    return written;
  }
  if (!WaitIdle()) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_ = blocks_[filling_].data();
    pending_size_ = used_;
    busy_ = true;
  }
  changed_.notify_all();
  // WaitIdle() saw the other block's write end, so it is free to be filled.
  filling_ = 1 - filling_;
  used_ = 0;
  return true;
}

bool OutputBlocks::WaitIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
  if (error_ == 0) return true;
  errno = error_;
  return false;
}

bool OutputBlocks::Finish() {
  if (used_ > 0 && !HandOver()) return false;
  return WaitIdle();
}

// The writer's error is kept by the writer alone while a block is out, and read only after.
bool OutputBlocks::Write(const unsigned char* bytes, std::size_t size) {
  errno = 0;
  if (std::fwrite(bytes, 1, size, stream_) == size) return true;
  // A short write may leave errno at 0, which WaitIdle() would take for success, hence EIO.
  if (error_ == 0) error_ = errno != 0 ? errno : EIO;
  return false;
}

void OutputBlocks::WriteBlocks() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return busy_ || stopping_; });
    // Tests busy_, not stopping_, so a block handed over before the stop is still written.
    if (!busy_) return;
    const unsigned char* bytes = pending_;
    const std::size_t size = pending_size_;
    lock.unlock();
    Write(bytes, size); // a failure is kept in error_ for WaitIdle()
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

} // namespace vellisk
