// The input as sectrim reads it: a stream seen through one fixed window of its bytes. Positioning
// inside the window costs nothing, and the system is asked for a whole window at a time, so the
// positioning and read of every sector stay cheap whatever the C runtime does at an fseek()
// (glibc asks the kernel to seek each time, the Win32 runtime drops its buffer). A window that
// follows on from the last one is read without positioning the stream at all.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace vellisk {

class InputWindow {
public:
  // `stream` stays owned by the caller; it should be unbuffered, since the window buffers it,
  // and nothing else moves it while the window reads from it.
  InputWindow(std::FILE* stream, std::size_t size);

  // Positions the next Read(); always succeeds (a position past the end reads nothing).
  void Seek(std::int64_t offset);
  // Copies up to `count` bytes from the current position and moves past them; fewer only at
  // the end of the stream or when the stream fails to read.
  std::size_t Read(unsigned char* into, std::size_t count);
  // True once the stream reported a read error (not the end of the file).
  bool Failed() const;

private:
  bool Refill();

  std::FILE* stream_;
  std::vector<unsigned char> bytes_;
  std::int64_t start_ = 0; // stream offset of bytes_[0]
  std::size_t filled_ = 0; // bytes of bytes_ that hold stream content
  std::int64_t position_ = 0;
  std::int64_t stream_at_ = -1; // where the stream stands after the last read; -1: not known
};

} // namespace vellisk
