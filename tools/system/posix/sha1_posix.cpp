/*
 * Computes SHA-1 with nettle. Add feeds the context, and Finish writes the digest and always
 * succeeds, as sha1_digest reports no failure.
 */
#include "tools/system/tool_system.h"

#include <nettle/sha1.h>

namespace vellisk::toolsystem {

struct Sha1::State {
  sha1_ctx context;
};

Sha1::Sha1() : state_(new State) { sha1_init(&state_->context); }
Sha1::~Sha1() { delete state_; }

void Sha1::Add(const uint8_t* bytes, size_t size) { sha1_update(&state_->context, size, bytes); }

bool Sha1::Finish(uint8_t (&digest)[20]) {
  sha1_digest(&state_->context, SHA1_DIGEST_SIZE, digest);
  return true;
}

} // namespace vellisk::toolsystem
