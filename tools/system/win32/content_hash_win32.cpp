/*
 * Computes a CRC-32, an MD5 and a SHA-1 of content handed over piece by piece, as the kinds bits
 * ask, and counts its bytes. ContentHasher owns a State; Add feeds the same bytes to zlib and to
 * the Windows hashes, which exist only when asked for. Finish collects the results and starts
 * afresh, so one hasher can serve one content after another.
 */
#include "tools/system/tool_system.h"

#include <windows.h>
#include <bcrypt.h>
#include <zlib.h>

#include <stdexcept>

namespace vellisk::toolsystem {

namespace {

// One hash of the system's provider, opened with the object it keeps its state in. A provider
// that cannot be opened is a broken system: said, not hidden as a digest of zeros.
class SystemHash {
public:
  explicit SystemHash(LPCWSTR algorithm) {
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&provider_, algorithm, nullptr, 0)))
      throw std::runtime_error("the system's cryptography provider offers no MD5 or SHA-1");
    Begin();
  }
  ~SystemHash() {
    if (hash_) BCryptDestroyHash(hash_);
    BCryptCloseAlgorithmProvider(provider_, 0);
  }
  SystemHash(const SystemHash&) = delete;
  SystemHash& operator=(const SystemHash&) = delete;

  void Add(const uint8_t* bytes, size_t size) {
    // BCryptHashData takes a 32-bit length.
    while (size > 0 && !failed_) {
      // At most 1 GiB goes per call: 2.5 GiB is hashed as pieces of 1, 1 and 0.5 GiB.
      const ULONG piece = size > 0x40000000 ? 0x40000000 : ULONG(size);
      failed_ = !BCRYPT_SUCCESS(BCryptHashData(hash_, const_cast<PUCHAR>(bytes), piece, 0));
      bytes += piece;
      size -= piece;
    }
  }
  // A hash the provider could not make is said, never given as a digest.
  void Finish(uint8_t* digest, ULONG size) {
    // Taken before the reset below clears failed_, so an error from an earlier Add is still
    // thrown.
    const bool failed = failed_ || !BCRYPT_SUCCESS(BCryptFinishHash(hash_, digest, size, 0));
    BCryptDestroyHash(hash_);
    // Null before Begin, which may throw: the destructor must not destroy the old hash a second
    // time.
    hash_ = nullptr;
    failed_ = false;
    Begin();
    if (failed) throw std::runtime_error("the system's cryptography provider could not hash");
  }

private:
  void Begin() {
    if (!BCRYPT_SUCCESS(BCryptCreateHash(provider_, &hash_, nullptr, 0, nullptr, 0, 0)))
      throw std::runtime_error("the system's cryptography provider cannot start a hash");
  }
  BCRYPT_ALG_HANDLE provider_ = nullptr;
  BCRYPT_HASH_HANDLE hash_ = nullptr;
  bool failed_ = false;
};

} // namespace

struct ContentHasher::State {
  unsigned kinds = 0;
  uint64_t size = 0;
  uLong crc = ::crc32(0, Z_NULL, 0);
  SystemHash* md5 = nullptr;
  SystemHash* sha1 = nullptr;
  ~State() {
    delete md5;
    delete sha1;
  }
};

ContentHasher::ContentHasher(unsigned kinds) : state_(new State) {
  state_->kinds = kinds;
  try {
    if (kinds & kMd5) state_->md5 = new SystemHash(BCRYPT_MD5_ALGORITHM);
    if (kinds & kSha1) state_->sha1 = new SystemHash(BCRYPT_SHA1_ALGORITHM);
  } catch (...) {
    // No destructor runs for an object whose constructor throws, so State is freed here; its
    // pointers start null, so a half-filled one can be deleted.
    delete state_;
    throw;
  }
}

ContentHasher::~ContentHasher() { delete state_; }

void ContentHasher::Add(const uint8_t* bytes, size_t size) {
  state_->size += size;
  if (state_->kinds & kCrc32) state_->crc = ::crc32_z(state_->crc, bytes, size);
  if (state_->md5) state_->md5->Add(bytes, size);
  if (state_->sha1) state_->sha1->Add(bytes, size);
}

ContentDigest ContentHasher::Finish() {
  ContentDigest digest;
  // The size is given whatever the kinds; a digest not asked for stays as ContentDigest sets it
  // up.
  digest.size = state_->size;
  if (state_->kinds & kCrc32) digest.crc32 = uint32_t(state_->crc);
  if (state_->md5) state_->md5->Finish(digest.md5, sizeof(digest.md5));
  if (state_->sha1) state_->sha1->Finish(digest.sha1, sizeof(digest.sha1));
  state_->size = 0;
  state_->crc = ::crc32(0, Z_NULL, 0);
  return digest;
}

} // namespace vellisk::toolsystem
