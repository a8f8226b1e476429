// An image whole in memory: mapped where the system can (no copy of the page cache), else read
// on several threads at once. A patch needs random access to every byte of the original, and
// reads the target at the speed of memory.
#pragma once
#include "tools/system/tool_system.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vellisk::patch {

class WholeImage {
public:
  const uint8_t* data() const { return read_ ? read_.get() : mapped_.data(); }
  uint64_t size() const { return size_; }

  // Empty when `path` is whole in memory; else what failed, naming the path.
  std::string Load(const std::string& path, unsigned threads);

private:
  toolsystem::MappedFile mapped_;
  std::unique_ptr<uint8_t[]> read_;
  uint64_t size_ = 0;
};

} // namespace vellisk::patch
