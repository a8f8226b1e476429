#include "tools/system/tool_system.h"
#include "tools/system/page_buffer.h"

#include <io.h>
#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace vellisk::toolsystem {

namespace {

constexpr DWORD kBlockSize = DWORD(8) << 20; // few calls, and the cache manager reads ahead

class Handle {
public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool Close() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return CloseHandle(handle) != 0;
  }

private:
  HANDLE handle_;
};

// Writes the blocks on a thread of its own, so the system's copy of one block into the target
// overlaps the read of the next (under Wine each is a copy through this process).
class BlockWriter {
public:
  explicit BlockWriter(HANDLE target) : target_(target), thread_([this] { Run(); }) {}
  ~BlockWriter() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // Waits for the block before to be written, then hands this one over; it must stay as it is
  // until the next call returns. False once a write has failed.
  bool Write(const uint8_t* bytes, DWORD size) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    if (failed_) return false;
    bytes_ = bytes;
    size_ = size;
    busy_ = true;
    lock.unlock();
    changed_.notify_all();
    return true;
  }
  // Waits for the last block; false when any write failed.
  bool Finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    return !failed_;
  }

private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return busy_ || stopping_; });
      if (!busy_) return;
      lock.unlock();
      DWORD written = 0;
      const bool whole = WriteFile(target_, bytes_, size_, &written, nullptr) && written == size_;
      lock.lock();
      failed_ = failed_ || !whole;
      busy_ = false;
      changed_.notify_all();
    }
  }

  const HANDLE target_;
  std::mutex mutex_;
  std::condition_variable changed_;
  const uint8_t* bytes_ = nullptr;
  DWORD size_ = 0;
  bool busy_ = false;
  bool failed_ = false;
  bool stopping_ = false;
  std::thread thread_; // last: it starts once everything above is set
};

} // namespace

CopyResult CopyFileBytes(const std::string& source, uint64_t offset, uint64_t size,
                         const std::string& target,
                         const std::function<void(uint64_t done)>& progress) {
  Handle in(CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (in.get() == INVALID_HANDLE_VALUE) return CopyResult::CannotOpenSource;
  FileHandle out(CreateOutputFile(target)); // written through its handle alone
  if (!out.get()) return CopyResult::CannotCreateTarget;
  if (ReserveRoom(out.get(), size) == FileRoom::NoRoom) return CopyResult::NoRoomForTarget;
  LARGE_INTEGER start;
  start.QuadPart = LONGLONG(offset);
  CopyResult result = SetFilePointerEx(in.get(), start, nullptr, FILE_BEGIN)
                          ? CopyResult::Done
                          : CopyResult::SourceEndsEarly;
  PageBuffer blocks[2] = {PageBuffer(kBlockSize), PageBuffer(kBlockSize)};
  {
    BlockWriter writer(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(out.get()))));
    int reading = 0;
    for (uint64_t done = 0; result == CopyResult::Done && done < size; reading = 1 - reading) {
      const DWORD want = DWORD(size - done < kBlockSize ? size - done : kBlockSize);
      DWORD got = 0;
      if (!ReadFile(in.get(), blocks[reading].data(), want, &got, nullptr) || got == 0) {
        result = CopyResult::SourceEndsEarly;
        break;
      }
      if (!writer.Write(blocks[reading].data(), got)) {
        result = CopyResult::CannotWriteTarget;
        break;
      }
      done += got;
      progress(done);
    }
    if (!writer.Finish() && result == CopyResult::Done) result = CopyResult::CannotWriteTarget;
  }
  if (!out.Close() && result == CopyResult::Done) result = CopyResult::CannotWriteTarget;
  return result;
}

} // namespace vellisk::toolsystem
