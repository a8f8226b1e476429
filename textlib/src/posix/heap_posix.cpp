#include <cstdlib>

#include "../text_services.h"

namespace textlib {

// The C library can often grow a large block in place or move its pages without copying.
void* GrowBlock(void* block, size_t, size_t size) { return std::realloc(block, size); }

} // namespace textlib
