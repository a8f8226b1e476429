#include "tools/system/tool_system.h"

#include <windows.h>

#include <bcrypt.h>

namespace vellisk::toolsystem {

// A hash object of the system's SHA-1 provider; null handles when the system has none, and then
// the digest is empty.
struct Sha1::State {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  bool failed = false;
};

Sha1::Sha1() : state_(new State) {
  if (BCryptOpenAlgorithmProvider(&state_->algorithm, BCRYPT_SHA1_ALGORITHM, nullptr, 0) != 0 ||
      BCryptCreateHash(state_->algorithm, &state_->hash, nullptr, 0, nullptr, 0, 0) != 0)
    state_->failed = true;
}

Sha1::~Sha1() {
  if (state_->hash) BCryptDestroyHash(state_->hash);
  if (state_->algorithm) BCryptCloseAlgorithmProvider(state_->algorithm, 0);
  delete state_;
}

void Sha1::Add(const uint8_t* bytes, size_t size) {
  if (state_->failed || size == 0) return;
  if (BCryptHashData(state_->hash, const_cast<PUCHAR>(bytes), ULONG(size), 0) != 0)
    state_->failed = true;
}

bool Sha1::Finish(uint8_t (&digest)[20]) {
  return !state_->failed && BCryptFinishHash(state_->hash, digest, 20, 0) == 0;
}

} // namespace vellisk::toolsystem
