// The x86 implementations and the processor features each needs. The EDC of both takes the
// carry-less multiplication; the parity takes SSSE3's or AVX2's byte shuffle.
#include "tools/cdxa/code_paths.h"

namespace vellisk::cdxa::detail {

uint32_t EdcClmul(const uint8_t* data, size_t size);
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

const CodePath kPaths[] = {
    {"ssse3", HasSsse3, EdcClmul, EccSsse3},
    {"avx2", HasAvx2, EdcClmul, EccAvx2},
};

} // namespace

const CodePath* AcceleratedPaths(size_t& count) {
  count = sizeof(kPaths) / sizeof(kPaths[0]);
  return kPaths;
}

} // namespace vellisk::cdxa::detail
