#include "tools/system/tool_system.h"

#include <nettle/md5.h>
#include <nettle/sha1.h>
#include <zlib.h>

namespace vellisk::toolsystem {

struct ContentHasher::State {
  unsigned kinds = 0;
  uint64_t size = 0;
  uLong crc = 0;
  md5_ctx md5;
  sha1_ctx sha1;

  void Start() {
    size = 0;
    crc = ::crc32_z(0, Z_NULL, 0);
    md5_init(&md5);
    sha1_init(&sha1);
  }
};

ContentHasher::ContentHasher(unsigned kinds) : state_(new State) {
  state_->kinds = kinds;
  state_->Start();
}

ContentHasher::~ContentHasher() { delete state_; }

void ContentHasher::Add(const uint8_t* bytes, size_t size) {
  state_->size += size;
  if (state_->kinds & kCrc32) state_->crc = ::crc32_z(state_->crc, bytes, size);
  if (state_->kinds & kMd5) md5_update(&state_->md5, size, bytes);
  if (state_->kinds & kSha1) sha1_update(&state_->sha1, size, bytes);
}

ContentDigest ContentHasher::Finish() {
  ContentDigest digest;
  digest.size = state_->size;
  if (state_->kinds & kCrc32) digest.crc32 = uint32_t(state_->crc);
  if (state_->kinds & kMd5) md5_digest(&state_->md5, sizeof(digest.md5), digest.md5);
  if (state_->kinds & kSha1) sha1_digest(&state_->sha1, sizeof(digest.sha1), digest.sha1);
  state_->Start();
  return digest;
}

} // namespace vellisk::toolsystem
