/*
 * Maps the file when the system can, and otherwise has several threads fill one buffer, each
 * claiming the next piece from a shared counter and reading it at its own offset.
 */
#include "tools/patch/whole_image.h"

#include "tools/system/tool_system.h"

#include <atomic>
#include <thread>
#include <vector>

namespace vellisk::patch {

std::string WholeImage::Load(const std::string& path, unsigned threads) {
  if (mapped_.Open(path)) {
    size_ = mapped_.size();
    return "";
  }
  toolsystem::DataFileFault fault;
  toolsystem::FileHandle file(toolsystem::OpenDataFile(path, fault));
  if (!file) return toolsystem::DataFileProblem(fault, path);
  const uint64_t size = toolsystem::LookAt(path).size;
  if (size > SIZE_MAX / 2) return "\"" + path + "\" is too large to read into memory";
  // At least one byte is allocated, so even an empty file leaves `read_` set and data() returns
  // it, not the mapping that failed.
  read_.reset(new uint8_t[size ? size : 1]);
  size_ = size;
  constexpr uint64_t kPiece = uint64_t(8) << 20;
  const uint64_t pieces = (size + kPiece - 1) / kPiece;
  std::atomic<uint64_t> next{0};
  std::atomic<bool> failed{false};
  auto work = [&] {
    for (uint64_t p; (p = next.fetch_add(1)) < pieces && !failed;) {
      const uint64_t at = p * kPiece, bytes = std::min(kPiece, size - at);
      if (!toolsystem::ReadAt(file.get(), at, read_.get() + at, size_t(bytes))) failed = true;
    }
  };
  std::vector<std::thread> workers;
  // The calling thread works too, so the count starts at 1.
  for (unsigned t = 1; t < threads && t < pieces; ++t) workers.emplace_back(work);
  work();
  for (auto& w : workers) w.join();
  if (failed) return "cannot read \"" + path + "\"";
  return "";
}

} // namespace vellisk::patch
