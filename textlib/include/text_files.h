// Whole-file loading and saving, UTF-8 text and byte-order marks, lines, folder listings: the
// free functions that vellisk exports with its text library.
//
// Every array these functions hand out is allocated with new[] and released by the caller with
// delete[]. UTF-8 conversion is the system's (code page 65001, no flags) on zero-terminated input;
// the byte-order mark is EF BB BF and no other is read or written. Missing or unreadable files
// give 0 results or no change; nothing is shown and nothing is thrown but allocation failures.
#pragma once

#include <cstdio>

#include "gfile.h"
#include "gstring.h"
#include "gstring_array.h"
#include "textlib_config.h"

// The whole file in a new array of exactly its size (null for an empty or missing file); the
// size, 0 when it cannot be opened or does not fit an int.
VELLISK_TEXTLIB_API int StoreFile(const GChar* path, unsigned char*& buffer);
// Writes `size` bytes to a new or emptied file. A negative size, or null data with bytes to
// write, leaves the file system untouched.
VELLISK_TEXTLIB_API void FlushFile(const GChar* path, unsigned char* data, int size);
// 1 for an existing file or folder, else 0.
VELLISK_TEXTLIB_API int FileExists(const GChar* path);

// Loads a file whose bytes become units of the same value, into a new zero-terminated array;
// 1 on success, 0 (text untouched) when the file cannot be opened for reading and writing.
VELLISK_TEXTLIB_API int StoreAsciiText(const GChar* path, GChar*& text);
// As StoreAsciiText, but a file that starts with the mark is decoded as UTF-8.
VELLISK_TEXTLIB_API int StoreUtf8Text(const GChar* path, GChar*& text);

// The zero-terminated conversion in a new array; the length without the terminator. A null
// input, or one the system cannot convert, gives a null array and 0.
VELLISK_TEXTLIB_API int UnicodeToUtf8(const GChar* text, char*& bytes);
VELLISK_TEXTLIB_API int Utf8ToUnicode(GChar*& text, char* bytes);

// Appends the units before the first carriage return to `line` (not cleared first); returns the
// units to skip to the next line (the line, CR and an LF right after it), or -1 when the text ends
// without a carriage return. A null or empty text gives -1 and leaves `line` alone.
VELLISK_TEXTLIB_API int ReadLine(GChar* text, GString& line);

// Reading a mark consumes the bytes read, mark or not. The byte-array forms need at least three
// bytes, except that ReadBOM stops at the first byte that differs; null is refused.
VELLISK_TEXTLIB_API int ReadBOM(GFile& file);
VELLISK_TEXTLIB_API int ReadBOM(FILE* stream);
VELLISK_TEXTLIB_API int ReadBOM(unsigned char* data);
VELLISK_TEXTLIB_API void WriteBOM(GFile& file);
VELLISK_TEXTLIB_API void WriteBOM(FILE* stream);
VELLISK_TEXTLIB_API void WriteBOM(unsigned char* data);

// The text up to its first zero unit in UTF-8, without a mark or terminator.
VELLISK_TEXTLIB_API void WriteUtf8(GString text, GFile& file);
VELLISK_TEXTLIB_API void WriteUtf8(GString text, FILE* stream);

// Appends the names (without folder) of the files in `folder` that match `pattern`, in the
// order the system lists them; folders are left out and subfolders not searched.
VELLISK_TEXTLIB_API void CreateFileList(const GChar* folder, const GChar* pattern,
                                        GStringArray& list);

// `value` rounded up to a multiple of `alignment`: ((value - 1) / alignment + 1) * alignment with
// truncating division, so align(0, 4) is 4. The product wraps around as 32-bit arithmetic does;
// an alignment of 0 gives `value` unchanged.
VELLISK_TEXTLIB_API int align(int value, int alignment);
