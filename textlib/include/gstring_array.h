// GStringArray: a growable array of GString values, exported by vellisk for other modules.
//
// Indices and counts are int. Bounds are forgiving: reading outside the array gives an empty
// string and writing outside it is ignored. Every element that is stored, shifted by an insertion
// or a removal, or handed out by value is a copy taken up to its first zero unit. The largest count
// is 0x7FFFFFF; growing past it, or asking for a negative size, throws
// std::length_error("vector<T> too long") and leaves the array unchanged.
//
// Where a source is the array itself (Append, Copy, assignment, InsertAt with an array, Add or
// SetAt with one of its own elements), the source is read in full before the array changes.
#pragma once

#include "gstring.h"
#include "textlib_config.h"

class VELLISK_TEXTLIB_API GStringArray {
public:
  GStringArray();
  GStringArray(const GStringArray& other);
  ~GStringArray();
  GStringArray& operator=(const GStringArray& other);

  int GetSize() const;
  int GetCount() const;
  int GetUpperBound() const; // count - 1

  // Appending and copying; Add returns the new element's index.
  int Add(const GString& s);
  int Add(const GChar* text); // null gives an empty element
  void Append(const GStringArray& other);
  void Copy(const GStringArray& other);

  // Outside 0..upper bound, ElementAt and the modifiable operator[] return a spare empty string
  // held by the array but not one of its elements; it is emptied each time it is handed out and
  // lives as long as the array. Writing into it never changes the array.
  GString& ElementAt(int index);
  GString& operator[](int index);
  GString GetAt(int index) const;
  const GString operator[](int index) const;
  void SetAt(int index, const GString& s);
  void SetAtGrow(int index, const GString& s); // grows to index + 1 first; negative: nothing

  void SetSize(int size, int grow = -1); // grow has no effect
  void FreeExtra();                      // capacity is kept: no effect

  // Inserting and removing. An index below 0 inserts nothing; an index past the end appends.
  // RemoveAt removes the part of index..index+count-1 that lies inside the array.
  void InsertAt(int index, const GString& s, int count = 1);
  void InsertAt(int index, GStringArray* other);
  void RemoveAt(int index, int count = 1);
  void RemoveAll();

private:
  friend int CapacityOf(const GStringArray& array) noexcept; // the library's own, not exported

  GString* m_data; // a malloc block of m_capacity slots, the first m_count of them constructed
  int m_count;
  int m_capacity;
  GString m_outside; // what ElementAt hands out for an index outside the array

  int GrownCapacity(long long needed) const;
  bool Holds(const GString* element) const;
  void Reserve(long long needed);
  void Truncate(int count);
  void InsertRun(int index, int count, const GString* source, int step);
};
