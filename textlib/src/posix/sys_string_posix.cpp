// OLE Automation strings with the system's layout: a 32-bit byte length, the units, a zero unit.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "sys_string.h"

namespace {

const size_t Header = sizeof(uint32_t);

char* BlockOf(GSysString text) { return reinterpret_cast<char*>(text) - Header; }

} // namespace

GSysString GSysAllocStringLen(const GChar* units, unsigned int length) {
  // The byte length must fit its 32-bit field, and the block its size_t (compared in 64 bits,
  // where a 64-bit size_t makes the second bound hold for every length).
  if (length > (UINT32_MAX - sizeof(GChar)) / sizeof(GChar) ||
      uint64_t(length) > (uint64_t(SIZE_MAX) - Header) / sizeof(GChar) - 1)
    return nullptr;
  char* block = static_cast<char*>(std::malloc(Header + (size_t(length) + 1) * sizeof(GChar)));
  if (!block) return nullptr;
  uint32_t bytes = static_cast<uint32_t>(length * sizeof(GChar));
  std::memcpy(block, &bytes, Header);
  GSysString text = reinterpret_cast<GSysString>(block + Header);
  // Without a source the system leaves the units undefined; ours are zero.
  if (units)
    std::memcpy(text, units, length * sizeof(GChar));
  else
    std::memset(text, 0, length * sizeof(GChar));
  text[length] = 0;
  return text;
}

int GSysReAllocStringLen(GSysString* target, const GChar* units, unsigned int length) {
  if (!target) return 0;
  // The source may lie inside the old string, so it is copied before the old one is freed.
  GSysString fresh = GSysAllocStringLen(units, length);
  if (!fresh) return 0;
  GSysFreeString(*target);
  *target = fresh;
  return 1;
}

void GSysFreeString(GSysString text) {
  if (text) std::free(BlockOf(text));
}

unsigned int GSysStringLen(GSysString text) {
  if (!text) return 0;
  uint32_t bytes;
  std::memcpy(&bytes, BlockOf(text), Header);
  return bytes / sizeof(GChar);
}
