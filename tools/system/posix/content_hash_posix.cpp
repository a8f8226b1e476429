/*
 * Runs the same bytes through zlib's CRC-32 and OpenSSL's MD5 and SHA-1, as far as the bits of
 * `kinds` select them. Start prepares the selected hashes, Add advances them, and Finish reads
 * them out and calls Start again, so that one hasher can serve several contents in turn.
 */
#include "tools/system/tool_system.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <new>

namespace vellisk::toolsystem {

// MD5 and SHA-1 by OpenSSL's libcrypto, whose assembly runs each about a tenth faster than a
// portable one: a dump's MD5 is the one pass a rip waits for.
struct ContentHasher::State {
  unsigned kinds = 0;
  uint64_t size = 0;
  uLong crc = 0;
  EVP_MD_CTX* md5 = nullptr;
  EVP_MD_CTX* sha1 = nullptr;

  State() : md5(EVP_MD_CTX_new()), sha1(EVP_MD_CTX_new()) {
    // A constructor that throws gets no destructor call, so the context that was made is freed
    // here; freeing the null one does nothing.
    if (!md5 || !sha1) {
      EVP_MD_CTX_free(md5);
      EVP_MD_CTX_free(sha1);
      throw std::bad_alloc();
    }
  }
  ~State() {
    EVP_MD_CTX_free(md5);
    EVP_MD_CTX_free(sha1);
  }
  void Start() {
    size = 0;
    crc = ::crc32_z(0, Z_NULL, 0);
    if ((kinds & kMd5) && EVP_DigestInit_ex(md5, EVP_md5(), nullptr) != 1) throw std::bad_alloc();
    if ((kinds & kSha1) && EVP_DigestInit_ex(sha1, EVP_sha1(), nullptr) != 1)
      throw std::bad_alloc();
  }
};

ContentHasher::ContentHasher(unsigned kinds) : state_(new State) {
  state_->kinds = kinds;
  try {
    // ~ContentHasher does not run when this constructor throws, so the state has to be deleted
    // here.
    state_->Start();
  } catch (...) {
    delete state_;
    throw;
  }
}

ContentHasher::~ContentHasher() { delete state_; }

void ContentHasher::Add(const uint8_t* bytes, size_t size) {
  state_->size += size;
  if (state_->kinds & kCrc32) state_->crc = ::crc32_z(state_->crc, bytes, size);
  if (state_->kinds & kMd5) EVP_DigestUpdate(state_->md5, bytes, size);
  if (state_->kinds & kSha1) EVP_DigestUpdate(state_->sha1, bytes, size);
}

ContentDigest ContentHasher::Finish() {
  ContentDigest digest;
  digest.size = state_->size;
  if (state_->kinds & kCrc32) digest.crc32 = uint32_t(state_->crc);
  unsigned length = 0;
  if (state_->kinds & kMd5) EVP_DigestFinal_ex(state_->md5, digest.md5, &length);
  if (state_->kinds & kSha1) EVP_DigestFinal_ex(state_->sha1, digest.sha1, &length);
  state_->Start();
  return digest;
}

} // namespace vellisk::toolsystem
