// The input as sectrim reads it: a stream seen through one fixed window of its bytes. Positioning
// inside the window costs nothing, and the system is asked for a whole window at a time, so the
// positioning and read of every sector stay cheap whatever the C runtime does at an fseek()
// (glibc asks the kernel to seek each time, the Win32 runtime drops its buffer).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace vellisk {

class InputWindow {
public:
  // `stream` stays owned by the caller; it should be unbuffered, since the window buffers it.
  InputWindow(std::FILE* stream, std::size_t size);

  // Positions the next Read(); always succeeds (a position past the end reads nothing).
  void Seek(std::int64_t offset);
  // Copies up to `count` bytes from the current position and moves past them; fewer only at
  // the end of the stream or when the stream fails to read.
  std::size_t Read(unsigned char* into, std::size_t count);

private:
  bool Refill();

  std::FILE* stream_;
  std::vector<unsigned char> bytes_;
  std::int64_t start_ = 0;   // stream offset of bytes_[0]
  std::size_t filled_ = 0;   // bytes of bytes_ that hold stream content
  std::int64_t position_ = 0;
};

} // namespace vellisk
