/*
 * Forwards the GSysString functions to the system's BSTR calls; reallocation refuses a null target
 * and reports success as 1 and failure as 0.
 */
#include <windows.h>
#include <oleauto.h>

#include "sys_string.h"

GSysString GSysAllocStringLen(const GChar* units, unsigned int length) {
  return SysAllocStringLen(units, length);
}

int GSysReAllocStringLen(GSysString* target, const GChar* units, unsigned int length) {
  if (!target) return 0;
  return SysReAllocStringLen(target, units, length) ? 1 : 0;
}

void GSysFreeString(GSysString text) { SysFreeString(text); }

unsigned int GSysStringLen(GSysString text) { return SysStringLen(text); }
