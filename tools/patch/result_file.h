// A patch or a patched image written whole under its name, or not at all.
#pragma once
#include <string>
#include <string_view>

namespace vellisk::patch {

// `bytes` as the whole of `path`, through a temporary beside it: no half-written patch or image
// ever has the name of a result. Empty when written, else what failed, naming the path.
std::string WriteResult(const std::string& path, std::string_view bytes);

} // namespace vellisk::patch
