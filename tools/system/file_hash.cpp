/*
 * Computes SHA-1 through a ContentHasher limited to that kind, and hashes whole files with it in
 * pieces of 1 MiB. When the hasher cannot be made, it stays null: Add then does nothing, Finish
 * returns false, and the callers get an empty string for a digest.
 */
#include "tools/system/tool_system.h"

#include <cstring>
#include <exception>
#include <memory>

namespace vellisk::toolsystem {

// SHA-1 alone, by the content hasher of this system: one implementation of each hash.
struct Sha1::State {
  std::unique_ptr<ContentHasher> hasher; // null when the system offers no SHA-1
};

Sha1::Sha1() : state_(new State) {
  try {
    state_->hasher = std::make_unique<ContentHasher>(kSha1);
  } catch (const std::exception&) {
  }
}

Sha1::~Sha1() { delete state_; }

void Sha1::Add(const uint8_t* bytes, size_t size) {
  if (state_->hasher) state_->hasher->Add(bytes, size);
}

bool Sha1::Finish(uint8_t (&digest)[20]) {
  if (!state_->hasher) return false;
  try {
    const ContentDigest done = state_->hasher->Finish();
    std::memcpy(digest, done.sha1, sizeof(digest));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string Sha1::HexDigest() {
  uint8_t digest[20];
  if (!Finish(digest)) return "";
  return HexOf(digest, sizeof(digest));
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
    // A short piece means the end of the file or a failed read, which ferror tells apart below. A
    // file of exactly 1 MiB takes a second read, of 0 bytes.
    if (got < kPiece) break;
  }
  if (std::ferror(file.get())) return "";
  return hash.HexDigest();
}

} // namespace vellisk::toolsystem
