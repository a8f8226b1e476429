// patchcd: makes the patch that turns an original image into a rebuilt one (VCDIFF as xdelta3
// reads it, or PPF 3.0 where the two have one size), and applies one.
#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace vellisk::patch {

int RunPatchcd(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace vellisk::patch
