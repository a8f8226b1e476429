#include <windows.h>

#include "../text_services.h"

namespace textlib {

int ReadEnvironment(const GChar* name, GChar* buffer, int size) {
  return static_cast<int>(GetEnvironmentVariableW(name, buffer, static_cast<DWORD>(size)));
}

} // namespace textlib
