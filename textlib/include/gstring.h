// GString: a counted, growable string of 16-bit units, exported by vellisk for other modules.
//
// Positions, indexes and lengths are int and count units. A "text" argument is read up to its
// first zero unit. The string always keeps a zero unit after its last unit, and it may hold zero
// units inside its length (see the individual operations for where they can arise and which
// operations stop at them). The longest string has 0x7FFFFFFE units; growing past that throws
// std::length_error("string too long"). Operations that check positions throw
// std::out_of_range("invalid string position").
#pragma once

#include <cstddef>
#include <cstdint>

#include "sys_string.h"
#include "textlib_config.h"

class VELLISK_TEXTLIB_API GString {
public:
  // Any int may arrive from a module that calls in, and values other than these four must leave
  // the string alone: the fixed type makes every int a value of the enumeration.
  enum GStringType : int {
    GStringAnsi = 0,          // zero-terminated bytes, each byte b becoming unit b
    GStringUtf8 = 1,          // zero-terminated UTF-8
    GStringUtf16 = 2,         // zero-terminated units in machine order
    GStringUtf16BigEndian = 3 // zero-terminated units with their two bytes swapped
  };

  // Construction, destruction and assignment.
  GString();
  GString(const GString& other);
  GString(const char* bytes);
  GString(const unsigned char* bytes);
  GString(const char* bytes, int count);
  GString(const GChar* text);
  GString(const GChar* units, int count);
  GString(GChar ch, int count);
  ~GString();

  const GString& operator=(const GString& other);
  GString& operator=(const char* bytes);
  GString& operator=(const unsigned char* bytes);
  GString& operator=(const GChar* text);
  GString& operator=(GChar ch);

  void Copy(const char* bytes, int count, int start);
  void Copy(const GChar* units, int count, int start);
  void Set(void* data, GStringType type);
  void Empty();

  // Access.
  int GetLength() const;
  int GetSize() const;
  int IsEmpty() const;
  operator const GChar*() const;
  GChar GetAt(int index) const;
  GChar operator[](int index) const;
  void SetAt(int index, GChar ch);

  // Appending, inserting and removing.
  void Append(const GChar* text);
  void Append(const GString& other);
  void Append(GChar ch, int count);
  GString& operator<<(const GString& other);
  GString& operator<<(GChar ch);
  const GString& operator+=(const GString& other);
  const GString& operator+=(GChar ch);
  int Insert(int index, GChar ch);
  int Insert(int index, const GChar* text);
  int Delete(int index, int count);
  int Remove(GChar ch);
  void TrimLeft();
  void TrimRight();
  void TrimLeft(GChar ch);
  void TrimRight(GChar ch);
  void SetLength(int n);

  // Replacing and reordering.
  int Replace(GChar from, GChar to);
  int Replace(const GChar* from, const GChar* to);
  void MakeUpper();
  void MakeLower();
  void MakeReverse();

  // Searching: a position, or -1 when nothing is found.
  int Find(GChar ch) const;
  int Find(GChar ch, int start) const;
  int Find(const GChar* text) const;
  int Find(const GChar* text, int start) const;
  int FindOneOf(const GChar* set) const;
  int ReverseFind(GChar ch) const;

  // Comparison; a null argument compares as smaller than any string.
  int Compare(const GChar* text) const;
  int CompareNoCase(const GChar* text) const;
  int Collate(const GChar* text) const;

  // Extraction.
  GString Left(int n) const;
  GString Mid(int first, int count) const;
  GString Mid(int first) const;
  GString Right(int n) const;
  GString SpanIncluding(const GChar* set) const;
  GString SpanExcluding(const GChar* set) const;

  // Formatting, buffers and the system. In the format, %s takes a 16-bit text in every build.
  void Format(const GChar* format, ...);
  GChar* GetBuffer(int n);
  GChar* GetBuffer();
  void ReleaseBuffer(int n);
  GSysString AllocSysString(unsigned long reserved);
  GSysString SetSysString(GSysString* target, unsigned long reserved) const;
  int GetEnvironmentVariableW(const GChar* name);

private:
  static const int SmallCapacity = 7; // units held without a heap block

  GChar* m_text; // m_small or a heap block of m_capacity + 1 units
  int m_length;
  int m_capacity;    // units that fit before the terminating zero
  GChar* m_scratch;  // GetBuffer's block, or null
  int m_scratchSize; // units the caller may write into m_scratch
  GChar m_small[SmallCapacity + 1];

  // Builds a string of exactly `count` units, zero units included, for the extractions.
  struct RawUnits {};
  GString(const GChar* units, int count, RawUnits);

  bool IsSmall() const;
  bool Overlaps(const void* first, size_t bytes) const;
  void Reserve(int needed);
  void SetLengthUnchecked(int length);
  void AssignUnits(const GChar* units, int count);
  void AppendUnits(const GChar* units, int count);
  void AppendRepeated(GChar ch, int count);
  void InsertUnits(int index, const GChar* units, int count);
  void SwapText(GString& other);
  void CopyBytes(const char* bytes, int count, int start);
  void CopyUnits(const GChar* units, int count, int start);
  void WidenBytes(const unsigned char* bytes, int count);
  void AppendSkippingZeros(const GChar* units, int count);
  void ReleaseScratch();
  void GrowByOne();

  // GStringArray's growth: moves texts without allocating (src/gstring_relocate.h).
  friend void MendMovedTexts(std::uintptr_t oldBlock, GString* moved, int count) noexcept;
};

// Appending one unit is the class's hot path; only growth leaves the inline code.
inline const GString& GString::operator+=(GChar ch) {
  if (m_length == m_capacity) GrowByOne();
  m_text[m_length] = ch;
  m_text[++m_length] = 0;
  return *this;
}

inline GString& GString::operator<<(GChar ch) {
  *this += ch;
  return *this;
}
