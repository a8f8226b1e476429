// Our VCDIFF decoder: a patch applied to its source, window by window, each target window
// handed to `write` as soon as it is whole. It reads what our encoder writes and what xdelta3
// writes with the default code table (LZMA or no secondary compression, Adler-32 or none).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace vellisk::patch {

using WindowSink = std::function<bool(const uint8_t* bytes, size_t size)>;

// Empty when the patch applied and every window was written; else what is wrong ("window 3:
// ...", "cannot write ..." when `write` returned false).
std::string DecodePatch(const uint8_t* patch, size_t patchSize, const uint8_t* source,
                        uint64_t sourceSize, const WindowSink& write);

// The source's SHA-1 that a patch of ours carries in its header; empty when it carries none.
std::string PatchSourceSha1(const uint8_t* patch, size_t patchSize);

} // namespace vellisk::patch
