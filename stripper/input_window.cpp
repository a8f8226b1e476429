#include "stripper/input_window.h"

#include "stripper/raw_stream.h"

#include <algorithm>
#include <cstring>

namespace vellisk {

InputWindow::InputWindow(std::FILE* stream, std::size_t size) : stream_(stream), bytes_(size) {}

void InputWindow::Seek(std::int64_t offset) { position_ = offset; }

std::size_t InputWindow::Read(unsigned char* into, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const bool inside = position_ >= start_ && position_ < start_ + std::int64_t(filled_);
    if (!inside && !Refill()) break;
    const std::size_t at = std::size_t(position_ - start_);
    const std::size_t part = std::min(count - done, filled_ - at);
    std::memcpy(into + done, bytes_.data() + at, part);
    done += part;
    position_ += std::int64_t(part);
  }
  return done;
}

// The window restarts at the current position, so no byte is fetched twice on a forward walk.
bool InputWindow::Refill() {
  start_ = position_;
  filled_ = 0;
  // Nothing lies before the stream's start; a negative position must also never be taken for
  // the "not known" mark of stream_at_ and read from wherever the stream stands.
  if (position_ < 0) return false;
  if (position_ != stream_at_ && !SeekStream(stream_, position_, SEEK_SET)) {
    stream_at_ = -1;
    return false;
  }
  filled_ = std::fread(bytes_.data(), 1, bytes_.size(), stream_);
  stream_at_ = std::ferror(stream_) ? -1 : position_ + std::int64_t(filled_);
  return filled_ > 0;
}

bool InputWindow::Failed() const { return std::ferror(stream_) != 0; }

} // namespace vellisk
