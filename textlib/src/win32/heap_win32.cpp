#include <cstdlib>
#include <cstring>

#include "../text_services.h"

namespace textlib {

// A fresh block and one copy of the used part: the run-time's realloc copies large blocks as
// well and measured slower for texts growing unit by unit.
void* GrowBlock(void* block, size_t used, size_t size) {
  void* grown = std::malloc(size);
  if (!grown) return nullptr;
  std::memcpy(grown, block, used);
  std::free(block);
  return grown;
}

} // namespace textlib
