// OLE Automation strings: a 32-bit byte length, then the units, then one zero unit; the pointer
// that callers hold points at the first unit. On Windows these are the system's OLE strings
// (SysAllocStringLen and friends); elsewhere the library keeps the same layout itself.
#pragma once

#include "textlib_config.h"

typedef GChar* GSysString;

// A new string of `length` units copied from `units` (left undefined when `units` is null);
// null when it cannot be allocated.
VELLISK_TEXTLIB_API GSysString GSysAllocStringLen(const GChar* units, unsigned int length);
// Replaces *target with a new string of `length` units from `units` and frees the old one;
// 1 on success, 0 (target unchanged) when it cannot be allocated.
VELLISK_TEXTLIB_API int GSysReAllocStringLen(GSysString* target, const GChar* units,
                                             unsigned int length);
// Frees a string made by the two functions above or by GString::AllocSysString; null is ignored.
VELLISK_TEXTLIB_API void GSysFreeString(GSysString text);
// The length in units recorded before the text; 0 for null.
VELLISK_TEXTLIB_API unsigned int GSysStringLen(GSysString text);
