#include "tools/ripcd/chd_codecs.h"

namespace vellisk::ripcd {

// This build has no LZMA library (none is packaged for its compiler).
bool LzmaAvailable() { return false; }
bool InflateLzma(const uint8_t*, size_t, uint8_t*, size_t) { return false; }

} // namespace vellisk::ripcd
