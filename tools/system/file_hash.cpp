#include "tools/system/tool_system.h"

#include <memory>

namespace vellisk::toolsystem {

std::string Sha1::HexDigest() {
  uint8_t digest[20];
  if (!Finish(digest)) return "";
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (uint8_t b : digest) {
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 15]);
  }
  return hex;
}

std::string Sha1OfFile(const std::string& path, uint64_t& size) {
  size = 0;
  DataFileFault fault;
  FileHandle file(OpenDataFile(path, fault));
  if (!file) return "";
  constexpr size_t kPiece = size_t(1) << 20;
  const std::unique_ptr<uint8_t[]> buffer(new uint8_t[kPiece]);
  Sha1 hash;
  for (;;) {
    const size_t got = std::fread(buffer.get(), 1, kPiece, file.get());
    hash.Add(buffer.get(), got);
    size += got;
    if (got < kPiece) break;
  }
  if (std::ferror(file.get())) return "";
  return hash.HexDigest();
}

} // namespace vellisk::toolsystem
