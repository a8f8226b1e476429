// A buffer of bytes that starts on a page, for what the system reads into. A read is a copy out
// of the system's file cache, whose pages start on pages too; into a buffer 16 bytes past a page
// (where the allocator puts a large block) each load of that copy waits on the store just before
// it, whose address agrees with it in the low 12 bits that the processor compares first, and the
// copy runs at a third of its speed. The rule is that the buffer and the file agree in the low 12
// bits of their addresses: a buffer that a read fills from a file offset that is not on a page
// starts as far into its page as that offset (StartAt).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace vellisk::toolsystem {

class PageBuffer {
public:
  static constexpr size_t kPageBytes = 4096;

  PageBuffer() = default;
  explicit PageBuffer(size_t size) { Resize(size); }
  // A buffer moved from is empty.
  PageBuffer(PageBuffer&& other) noexcept { *this = std::move(other); }
  PageBuffer& operator=(PageBuffer&& other) noexcept {
    if (this == &other) return *this;
    storage_ = std::move(other.storage_);
    page_ = other.page_;
    data_ = other.data_;
    size_ = other.size_;
    other.page_ = nullptr;
    other.data_ = nullptr;
    other.size_ = 0;
    return *this;
  }

  // Room for `size` bytes from the start of a page; what the buffer held is not kept, and new
  // bytes are not cleared.
  void Resize(size_t size) {
    storage_.reset(new uint8_t[size + 2 * kPageBytes]);
    const uintptr_t at = reinterpret_cast<uintptr_t>(storage_.get());
    page_ = storage_.get() + (kPageBytes - at % kPageBytes) % kPageBytes;
    data_ = page_;
    size_ = size;
  }

  // The same room, moved to start as far into a page as `fileOffset` is into its page: for a read
  // or a write at that offset. What the buffer held is not kept.
  void StartAt(uint64_t fileOffset) {
    if (page_) data_ = page_ + fileOffset % kPageBytes;
  }

  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

private:
  std::unique_ptr<uint8_t[]> storage_;
  uint8_t* page_ = nullptr; // the first page of the storage
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

} // namespace vellisk::toolsystem
