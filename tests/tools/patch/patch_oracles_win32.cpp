#include "tests/tools/patch/patch_oracles.h"

namespace vellisk::testing {

// Neither xdelta3 nor Python is a Windows program on this machine: the checks with them run in
// the native build.
bool PatchOracles::Available() { return false; }
int PatchOracles::Xdelta3Decode(const std::string&, const std::string&, const std::string&) { return -1; }
int PatchOracles::Xdelta3Encode(const std::string&, const std::string&, const std::string&) { return -1; }
int PatchOracles::ApplyPpf(const std::string&, const std::string&) { return -1; }

} // namespace vellisk::testing
