/*
 * Answers the space test and maps case through the Win32 character calls; counts of zero or less
 * leave the units alone, since a negative one would become a huge DWORD.
 */
#include <windows.h>

#include "../text_services.h"

namespace textlib {

bool IsSystemSpace(GChar unit) {
  WORD type = 0;
  return GetStringTypeW(CT_CTYPE1, &unit, 1, &type) && (type & C1_SPACE) != 0;
}

void UpperUnits(GChar* units, int count) {
  if (count > 0) CharUpperBuffW(units, static_cast<DWORD>(count));
}

void LowerUnits(GChar* units, int count) {
  if (count > 0) CharLowerBuffW(units, static_cast<DWORD>(count));
}

} // namespace textlib
