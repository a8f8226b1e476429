/*
 * Hands file output to one worker thread through a queue of pieces guarded by one mutex, while the
 * write and close calls themselves run with it released. The caller opens with Begin, repeats Take
 * and Write, marks the file's end with End and finally calls Flush. wake_ tells the worker of
 * pieces or of stopping, done_ tells the caller that a piece is through. A failure in the worker
 * is stored and thrown by the next Take or Flush.
 */
#include "tools/ripcd/file_writer.h"

#include "tools/ripcd/rip_error.h"

#include <new>
#include <system_error>
#include <utility>

namespace vellisk::ripcd {

namespace {
constexpr size_t kBuffers = 4; // pieces waiting or being written
}

FileWriter::FileWriter(size_t bufferBytes) : bufferBytes_(bufferBytes) {
  free_.reserve(kBuffers);
  try {
    worker_ = std::thread([this] { Work(); });
  } catch (const std::system_error& failure) {
    throw RipError(std::string("cannot start the thread that writes the rip's files: ") +
                   failure.what());
  }
}

FileWriter::~FileWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    pieces_.clear();
  }
  wake_.notify_all();
  worker_.join();
}

void FileWriter::Begin(toolsystem::FileHandle file, const std::string& shown) {
  std::lock_guard<std::mutex> lock(mutex_);
  files_.push_back(std::move(file));
  shown_.push_back(shown);
}

toolsystem::PageBuffer FileWriter::Take(uint64_t at) {
  std::unique_lock<std::mutex> lock(mutex_);
  // A buffer taken and not handed back (a file given up half way) is simply made again.
  done_.wait(lock, [this] {
    return pieces_.size() + (busy_ ? 1 : 0) < kBuffers || !failure_.empty();
  });
  ThrowFailure(lock);
  toolsystem::PageBuffer buffer;
  if (!free_.empty()) {
    buffer = std::move(free_.back());
    free_.pop_back();
  } else {
    // Making a new buffer needs no shared state, so the worker can go on meanwhile.
    lock.unlock();
    buffer.Resize(bufferBytes_);
  }
  buffer.StartAt(at);
  return buffer;
}

void FileWriter::Write(toolsystem::PageBuffer bytes, size_t size) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pieces_.push_back({&files_.back(), &shown_.back(), std::move(bytes), size, false});
  }
  wake_.notify_one();
}

void FileWriter::End() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pieces_.push_back({&files_.back(), &shown_.back(), {}, 0, true});
  }
  wake_.notify_one();
}

void FileWriter::Flush() {
  std::unique_lock<std::mutex> lock(mutex_);
  // An empty queue is not enough: while busy_ is set the worker still uses pointers into files_
  // and shown_, which are cleared next.
  done_.wait(lock, [this] { return pieces_.empty() && !busy_; });
  files_.clear(); // an ended file is closed already; one not ended is dropped
  shown_.clear();
  ThrowFailure(lock);
}

void FileWriter::ThrowFailure(std::unique_lock<std::mutex>& lock) {
  if (failure_.empty()) return;
  const std::string failure = failure_;
  lock.unlock();
  throw RipError(failure);
}

void FileWriter::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !pieces_.empty(); });
    if (stop_) return;
    Piece piece = std::move(pieces_.front());
    pieces_.pop_front();
    busy_ = true;
    // After a failure the pieces still pass through unwritten, so that waiting callers see the
    // queue run down.
    const bool write = failure_.empty();
    lock.unlock();
    bool failed = false;
    if (write && piece.close)
      failed = !piece.file->Close();
    else if (write)
      failed = std::fwrite(piece.bytes.data(), 1, piece.size, piece.file->get()) != piece.size;
    lock.lock();
    if (failed) failure_ = "cannot write " + *piece.shown;
    // A closing piece has no buffer; kept in free_, its empty one would reach Take as if it had
    // room.
    if (!piece.close) {
      try {
        free_.push_back(std::move(piece.bytes));
      } catch (const std::bad_alloc&) {
        // A buffer not kept for the next piece is made again when one is taken.
      }
    }
    busy_ = false;
    done_.notify_all();
  }
}

} // namespace vellisk::ripcd
