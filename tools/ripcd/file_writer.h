// The rip's files written on a thread of their own: the image is read and its sectors taken apart
// while what was taken from the sectors before is written, so a rip costs about what the larger
// of the two costs, not their sum.
#pragma once
#include "tools/system/page_buffer.h"
#include "tools/system/tool_system.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vellisk::ripcd {

class FileWriter {
public:
  // Buffers of `bufferBytes` each; a few pieces wait at most, so the reading runs at most that
  // far ahead.
  explicit FileWriter(size_t bufferBytes);
  ~FileWriter(); // what was not written yet is dropped, the files closed
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // The file that the next Write calls go to, `shown` in a failure's message.
  void Begin(toolsystem::FileHandle file, const std::string& shown);
  // A free buffer, for the bytes of the next Write; it waits while every buffer is written from.
  // The buffer's room starts as far into a page as the file offset `at`.
  toolsystem::PageBuffer Take(uint64_t at);
  // The first `size` bytes of `bytes` (from Take) appended to the file of the last Begin.
  void Write(toolsystem::PageBuffer bytes, size_t size);
  // The file of the last Begin is closed once its bytes are written.
  void End();
  // Waits until everything handed over is written and every ended file closed. RipError
  // ("cannot write FILE") when a write or a close failed.
  void Flush();

private:
  struct Piece {
    toolsystem::FileHandle* file = nullptr;
    const std::string* shown = nullptr;
    toolsystem::PageBuffer bytes;
    size_t size = 0;
    bool close = false; // the file's last piece: no bytes, the file closed
  };
  void Work();
  void ThrowFailure(std::unique_lock<std::mutex>& lock);

  const size_t bufferBytes_;
  // Every file since the last Flush, and its name; a deque keeps each where the pieces point.
  std::deque<toolsystem::FileHandle> files_;
  std::deque<std::string> shown_;

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<Piece> pieces_;
  std::vector<toolsystem::PageBuffer> free_;
  bool busy_ = false, stop_ = false;
  std::string failure_; // the first write that failed; the pieces after it are dropped
  std::thread worker_;
};

} // namespace vellisk::ripcd
