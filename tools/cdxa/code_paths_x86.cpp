// The x86 implementations and the processor features each needs. The EDC takes the carry-less
// multiplication, of 128 bits or (vpclmulqdq) two of them at once; the parity takes SSSE3's or
// AVX2's byte shuffle.
#include "tools/cdxa/code_paths.h"

namespace vellisk::cdxa::detail {

uint32_t EdcVpclmul(const uint8_t* data, size_t size);
void EccSsse3(uint8_t* sector);
void EccAvx2(uint8_t* sector);

namespace {

bool HasSsse3() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("pclmul");
}

bool HasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("pclmul");
}

bool HasVpclmul() { return HasAvx2() && __builtin_cpu_supports("vpclmulqdq"); }

const CodePath kPaths[] = {
    {"ssse3", HasSsse3, EdcClmul, EccSsse3},
    {"avx2", HasAvx2, EdcClmul, EccAvx2},
    {"vpclmulqdq", HasVpclmul, EdcVpclmul, EccAvx2},
};

} // namespace

const CodePath* AcceleratedPaths(size_t& count) {
  count = sizeof(kPaths) / sizeof(kPaths[0]);
  return kPaths;
}

} // namespace vellisk::cdxa::detail
