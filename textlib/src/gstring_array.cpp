#include "gstring_array.h"

#include "gstring_relocate.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace {

const int MaxCount = 0x7FFFFFF;

[[noreturn]] void TooLong() { throw std::length_error("vector<T> too long"); }

// The storage is a malloc block, so that growth can extend it in place or, for a large block,
// have the system move its pages instead of copying them.
GString* Reallocate(GString* block, int capacity) {
  if (static_cast<size_t>(capacity) > SIZE_MAX / sizeof(GString)) throw std::bad_alloc();
  void* grown =
      std::realloc(static_cast<void*>(block), static_cast<size_t>(capacity) * sizeof(GString));
  if (grown == nullptr) throw std::bad_alloc(); // the old block stays as it was
  return static_cast<GString*>(grown);
}

} // namespace

GStringArray::GStringArray() : m_data(nullptr), m_count(0), m_capacity(0) {}

GStringArray::GStringArray(const GStringArray& other) : GStringArray() { Copy(other); }

GStringArray::~GStringArray() {
  Truncate(0);
  std::free(m_data);
}

GStringArray& GStringArray::operator=(const GStringArray& other) {
  Copy(other);
  return *this;
}

int CapacityOf(const GStringArray& array) noexcept { return array.m_capacity; }

int GStringArray::GetSize() const { return m_count; }

int GStringArray::GetCount() const { return m_count; }

int GStringArray::GetUpperBound() const { return m_count - 1; }

// Growth by half of the old capacity keeps Add at amortised constant cost.
int GStringArray::GrownCapacity(long long needed) const {
  if (needed > MaxCount) TooLong();
  long long grown = m_capacity + m_capacity / 2;
  if (grown > MaxCount) grown = MaxCount;
  return static_cast<int>(grown < needed ? needed : grown);
}

// Whether `element` is one of this array's constructed elements.
bool GStringArray::Holds(const GString* element) const {
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(element);
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(m_data);
  return m_count > 0 && at >= first &&
         at < first + static_cast<std::uintptr_t>(m_count) * sizeof(GString);
}

// Room for at least `needed` elements; they move with the storage.
void GStringArray::Reserve(long long needed) {
  if (needed <= m_capacity) return;
  const int capacity = GrownCapacity(needed);
  const std::uintptr_t oldBlock = reinterpret_cast<std::uintptr_t>(m_data);
  m_data = Reallocate(m_data, capacity);
  m_capacity = capacity;
  MendMovedTexts(oldBlock, m_data, m_count);
}

void GStringArray::Truncate(int count) {
  while (m_count > count) m_data[--m_count].~GString();
}

int GStringArray::Add(const GString& s) {
  if (m_count == m_capacity) {
    // Growing moves the elements: one of them given as `s` is copied out first.
    if (Holds(&s)) {
      const GString value(s);
      return Add(value);
    }
    Reserve(static_cast<long long>(m_count) + 1);
  }
  new (m_data + m_count) GString(s);
  return m_count++;
}

int GStringArray::Add(const GChar* text) {
  // The text may point into one of our elements, which growing would move.
  GString value(text);
  return Add(value);
}

void GStringArray::Append(const GStringArray& other) {
  // Taken once: when `other` is this array, only the elements it had before are appended (and
  // they are read where growth has moved them).
  const int n = other.m_count;
  if (n == 0) return;
  Reserve(static_cast<long long>(m_count) + n);
  int made = 0;
  try {
    for (; made < n; ++made) new (m_data + m_count + made) GString(other.m_data[made]);
  } catch (...) {
    while (made > 0) m_data[m_count + --made].~GString();
    throw;
  }
  m_count += n;
}

void GStringArray::Copy(const GStringArray& other) {
  if (&other == this) return; // removing first would lose the source
  Truncate(0);
  Append(other);
}

GString& GStringArray::ElementAt(int index) {
  if (index >= 0 && index < m_count) return m_data[index];
  m_outside.Empty();
  return m_outside;
}

GString& GStringArray::operator[](int index) { return ElementAt(index); }

GString GStringArray::GetAt(int index) const {
  if (index >= 0 && index < m_count) return GString(m_data[index]);
  return GString();
}

const GString GStringArray::operator[](int index) const { return GetAt(index); }

void GStringArray::SetAt(int index, const GString& s) {
  if (index >= 0 && index < m_count) m_data[index] = s;
}

void GStringArray::SetAtGrow(int index, const GString& s) {
  if (index < 0) return;
  if (index < m_count) {
    m_data[index] = s;
    return;
  }
  if (index >= MaxCount) TooLong();
  GString value(s); // growing may move `s` when it is one of our elements
  SetSize(index + 1);
  m_data[index] = value;
}

void GStringArray::SetSize(int size, int) {
  if (size < 0) TooLong();
  if (size < m_count) {
    Truncate(size);
    return;
  }
  Reserve(size);
  while (m_count < size) new (m_data + m_count++) GString();
}

void GStringArray::FreeExtra() {}

// Inserts `count` elements before `index` (0 <= index <= count): element k is source[k * step].
// The later elements move up one by one.
void GStringArray::InsertRun(int index, int count, const GString* source, int step) {
  if (count <= 0) return;
  GString single;
  if (step == 0) {
    single = *source; // may be an element that the move would overwrite
    source = &single;
  }
  Reserve(static_cast<long long>(m_count) + count);
  const int oldCount = m_count;
  for (int i = oldCount + count - 1; i >= oldCount; --i) {
    if (i - count >= index)
      new (m_data + i) GString(m_data[i - count]);
    else
      new (m_data + i) GString(source[(i - index) * step]);
    ++m_count;
  }
  for (int i = oldCount - 1; i >= index + count; --i) m_data[i] = m_data[i - count];
  for (int i = index; i < index + count && i < oldCount; ++i)
    m_data[i] = source[(i - index) * step];
}

void GStringArray::InsertAt(int index, const GString& s, int count) {
  if (count == 0 || index < 0) return;
  if (index >= m_count) {
    if (count > 0) InsertRun(m_count, count, &s, 0);
    return;
  }
  if (count < 0) TooLong();
  InsertRun(index, count, &s, 0);
}

void GStringArray::InsertAt(int index, GStringArray* other) {
  if (other == nullptr || index < 0) return;
  if (other == this) {
    GStringArray source(*this);
    InsertAt(index, &source);
    return;
  }
  InsertRun(index > m_count ? m_count : index, other->m_count, other->m_data, 1);
}

void GStringArray::RemoveAt(int index, int count) {
  if (count < 1 || index >= m_count) return;
  const long long first = index < 0 ? 0 : index;
  const long long end = static_cast<long long>(index) + count;
  const int last = static_cast<int>(end > m_count ? m_count : end);
  if (first >= last) return;
  const int removed = last - static_cast<int>(first);
  for (int i = static_cast<int>(first); i + removed < m_count; ++i) m_data[i] = m_data[i + removed];
  Truncate(m_count - removed);
}

void GStringArray::RemoveAll() { Truncate(0); }
