// Types and the export marker shared by every public header of the text library.
#pragma once

// The library's text unit is always 16 bits wide: the system's wchar_t on Windows, char16_t
// elsewhere (where wchar_t has 32 bits). This is the one place the headers depend on the system.
#if defined(_WIN32)
typedef wchar_t GChar;
#define GTEXT(literal) L##literal
#else
typedef char16_t GChar;
#define GTEXT(literal) u##literal
#endif

static_assert(sizeof(GChar) == 2, "text units are 16-bit");

// The classes and functions of the library are exported from the vellisk program on Windows so
// that modules loading it can call them. The library's own sources define VELLISK_TEXTLIB_EXPORTS.
#if defined(_WIN32) && defined(VELLISK_TEXTLIB_EXPORTS)
#define VELLISK_TEXTLIB_API __declspec(dllexport)
#else
#define VELLISK_TEXTLIB_API
#endif
