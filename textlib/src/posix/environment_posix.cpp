// The environment as 16-bit text: names and values are kept as UTF-8 by the system. The name is
// matched by encoding it unit by unit against each entry, so no block is allocated.
#include "../text_services.h"

extern char** environ;

namespace textlib {
namespace {

// The value of `entry` ("NAME=VALUE") when its name is `name`, else null.
const char* MatchEntry(const char* entry, const GChar* name) {
  const char* p = entry;
  for (const GChar* u = name; *u; ++u) {
    GChar pair[3] = {u[0], 0, 0};
    if (u[0] >= 0xD800 && u[0] <= 0xDBFF && u[1] >= 0xDC00 && u[1] <= 0xDFFF) pair[1] = *++u;
    char encoded[8];
    int n = UnitsToUtf8(pair, encoded, sizeof encoded); // terminator included
    for (int i = 0; i + 1 < n; ++i)
      if (*p++ != encoded[i]) return nullptr;
  }
  return *p == '=' ? p + 1 : nullptr;
}

bool IsValidName(const GChar* name) {
  if (!name || !*name) return false;
  for (const GChar* u = name; *u; ++u)
    if (*u == '=') return false;
  return true;
}

} // namespace

int ReadEnvironment(const GChar* name, GChar* buffer, int size) {
  if (!IsValidName(name)) return 0;
  for (char** entry = environ; entry && *entry; ++entry) {
    const char* value = MatchEntry(*entry, name);
    if (!value) continue;
    int needed = Utf8ToUnits(value, nullptr, 0);
    if (needed > 0 && needed <= size && Utf8ToUnits(value, buffer, size) == needed)
      return needed - 1;
    return needed;
  }
  return 0;
}

} // namespace textlib
