#include "tools/ripcd/chd_codecs.h"

namespace vellisk::ripcd {

// This build has no FLAC library (none is packaged for its compiler).
bool FlacAvailable() { return false; }
bool InflateFlac(const uint8_t*, size_t, uint8_t*, size_t, size_t&) { return false; }

} // namespace vellisk::ripcd
