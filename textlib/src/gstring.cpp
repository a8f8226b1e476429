// GString storage, construction, assignment and access.
#include "gstring.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <utility>

#include "text_services.h"
#include "gstring_relocate.h"
#include "units.h"

using namespace textlib;

namespace {

// Units before the first zero unit of a small string's inline block, which always holds one at
// its length: four units to a word, the zero lanes flagged without a branch (the lowest flag is
// exact; a borrow can only flag lanes above a true zero). Scanning unit by unit was half the cost
// of growing an array.
int SmallTextLength(const GChar* units, int length) {
  static_assert(sizeof(GChar) == 2, "16-bit units");
  std::uint64_t words[2];
  std::memcpy(words, units, sizeof words);
  for (int w = 0; w < 2; ++w) {
    const std::uint64_t v = words[w];
    const std::uint64_t zero = (v - 0x0001000100010001ull) & ~v & 0x8000800080008000ull;
    if (zero != 0) {
      const int lane = w * 4 + __builtin_ctzll(zero) / 16;
      return lane < length ? lane : length;
    }
  }
  return length;
}

} // namespace

GString::GString()
    : m_text(m_small), m_length(0), m_capacity(SmallCapacity), m_scratch(nullptr),
      m_scratchSize(0) {
  m_small[0] = 0;
}

GString::GString(const GString& other) : GString() {
  // Texts that fit the string's own room, the common case of arrays of names, take no detour.
  if (other.IsSmall()) {
    std::memcpy(m_small, other.m_small, sizeof m_small);
    SetLengthUnchecked(SmallTextLength(m_small, other.m_length));
    return;
  }
  const int length = LengthWithin(other.m_text, other.m_length);
  if (length <= SmallCapacity) {
    std::memcpy(m_small, other.m_text, size_t(length) * sizeof(GChar));
    SetLengthUnchecked(length);
    return;
  }
  Append(other);
}

GString::GString(const char* bytes) : GString() { Copy(bytes, -1, 0); }

GString::GString(const unsigned char* bytes) : GString() {
  Copy(reinterpret_cast<const char*>(bytes), -1, 0);
}

GString::GString(const char* bytes, int count) : GString() { Copy(bytes, count, 0); }

GString::GString(const GChar* text) : GString() { Copy(text, -1, 0); }

GString::GString(const GChar* units, int count) : GString() { Copy(units, count, 0); }

GString::GString(GChar ch, int count) : GString() {
  if (count < 0) ThrowTooLong();
  AppendRepeated(ch, count); // throws before any block exists, so nothing leaks
}

GString::GString(const GChar* units, int count, RawUnits) : GString() { AppendUnits(units, count); }

GString::~GString() {
  if (!IsSmall()) std::free(m_text);
  delete[] m_scratch;
}

const GString& GString::operator=(const GString& other) {
  // The other's text is read before this one is cleared, so assigning a string to itself
  // keeps it (up to its first zero unit, as every such copy).
  try {
    AssignUnits(other.m_text, LengthWithin(other.m_text, other.m_length));
  } catch (const std::exception&) {
  }
  return *this;
}

GString& GString::operator=(const char* bytes) {
  Copy(bytes, -1, 0);
  return *this;
}

GString& GString::operator=(const unsigned char* bytes) {
  Copy(reinterpret_cast<const char*>(bytes), -1, 0);
  return *this;
}

GString& GString::operator=(const GChar* text) {
  Copy(text, -1, 0);
  return *this;
}

GString& GString::operator=(GChar ch) {
  AssignUnits(&ch, 1);
  return *this;
}

void GString::Copy(const char* bytes, int count, int start) {
  try {
    CopyBytes(bytes, count, start);
  } catch (const std::exception&) {
  }
}

void GString::Copy(const GChar* units, int count, int start) {
  try {
    CopyUnits(units, count, start);
  } catch (const std::exception&) {
  }
}

void GString::CopyBytes(const char* bytes, int count, int start) {
  // The source is measured before the text is cleared: it may be this string's own storage.
  if (!bytes || start < 0) {
    SetLengthUnchecked(0);
    return;
  }
  int length = count;
  if (count < 0 || start > 0) {
    size_t total = std::strlen(bytes);
    if (static_cast<size_t>(start) >= total) {
      SetLengthUnchecked(0);
      return;
    }
    if (count < 0) length = total - start > size_t(MaxLength) ? MaxLength + 1 : int(total - start);
  }
  if (length > MaxLength) {
    SetLengthUnchecked(0);
    ThrowTooLong();
  }
  const unsigned char* source = reinterpret_cast<const unsigned char*>(bytes) + start;
  if (Overlaps(source, size_t(length) + 1)) {
    GString copy;
    copy.WidenBytes(source, length);
    SwapText(copy);
    return;
  }
  SetLengthUnchecked(0);
  WidenBytes(source, length);
}

void GString::CopyUnits(const GChar* units, int count, int start) {
  if (!units || start < 0 || count < -1) {
    SetLengthUnchecked(0);
    return;
  }
  if (count == -1) {
    // A start past the end of the text yields nothing instead of reading beyond it.
    int length = TextLength(units);
    AssignUnits(units + (start <= length ? start : length), start <= length ? length - start : 0);
    return;
  }
  const GChar* source = units + start;
  if (Overlaps(source, size_t(count) * sizeof(GChar))) {
    GString copy;
    copy.AppendSkippingZeros(source, count);
    SwapText(copy);
    return;
  }
  SetLengthUnchecked(0);
  AppendSkippingZeros(source, count);
}

void GString::WidenBytes(const unsigned char* bytes, int count) {
  Reserve(m_length + count);
  for (int i = 0; i < count; ++i) m_text[m_length + i] = bytes[i];
  SetLengthUnchecked(m_length + count);
}

void GString::AppendSkippingZeros(const GChar* units, int count) {
  // Each run between zero units is appended whole.
  for (int i = 0; i < count;) {
    int run = LengthWithin(units + i, count - i);
    AppendUnits(units + i, run);
    i += run + 1;
  }
}

void GString::Set(void* data, GStringType type) {
  switch (type) {
  case GStringAnsi: Copy(static_cast<const char*>(data), -1, 0); break;
  case GStringUtf8: {
    if (!data) {
      Empty();
      break;
    }
    const char* bytes = static_cast<const char*>(data);
    int needed = Utf8ToUnits(bytes, nullptr, 0);
    if (needed <= 0) {
      Empty();
      break;
    }
    std::unique_ptr<GChar[]> units(new GChar[needed]);
    if (Utf8ToUnits(bytes, units.get(), needed) != needed) units[0] = 0;
    Copy(units.get(), -1, 0);
    break;
  }
  case GStringUtf16: Copy(static_cast<const GChar*>(data), -1, 0); break;
  case GStringUtf16BigEndian: {
    if (!data) {
      Empty();
      break;
    }
    // The raw text need not be aligned for 16-bit access, so it is read byte by byte.
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    size_t n = 0;
    while (bytes[2 * n] || bytes[2 * n + 1]) ++n;
    std::unique_ptr<GChar[]> units(new GChar[n + 1]);
    for (size_t i = 0; i <= n; ++i)
      units[i] = static_cast<GChar>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    Copy(units.get(), -1, 0);
    break;
  }
  }
}

void GString::Empty() { SetLengthUnchecked(0); }

int GString::GetLength() const { return m_length; }

int GString::GetSize() const { return m_length; }

int GString::IsEmpty() const { return m_length == 0 ? 1 : 0; }

GString::operator const GChar*() const { return m_text; }

GChar GString::GetAt(int index) const {
  if (index < 0) ThrowBadPosition();
  return index < m_length ? m_text[index] : 0;
}

GChar GString::operator[](int index) const { return GetAt(index); }

void GString::SetAt(int index, GChar ch) {
  if (index < 0) ThrowBadPosition();
  if (index < m_length) m_text[index] = ch;
}

// Storage.

bool GString::IsSmall() const { return m_text == m_small; }

bool GString::Overlaps(const void* first, size_t bytes) const {
  uintptr_t a = reinterpret_cast<uintptr_t>(first);
  uintptr_t b = bytes > UINTPTR_MAX - a ? UINTPTR_MAX : a + bytes;
  uintptr_t low = reinterpret_cast<uintptr_t>(m_text);
  uintptr_t high = reinterpret_cast<uintptr_t>(m_text + m_capacity + 1);
  return a < high && b > low;
}

void GString::Reserve(int needed) {
  if (needed <= m_capacity) return;
  if (needed > MaxLength) ThrowTooLong();
  int grown = m_capacity > MaxLength - m_capacity ? MaxLength : 2 * m_capacity;
  int capacity = needed > grown ? needed : grown;
  size_t bytes = (static_cast<size_t>(capacity) + 1) * sizeof(GChar);
  GChar* block;
  if (IsSmall()) {
    block = static_cast<GChar*>(std::malloc(bytes));
    if (!block) ThrowNoMemory();
    std::memcpy(block, m_small, (m_length + 1) * sizeof(GChar));
  } else {
    block = static_cast<GChar*>(GrowBlock(m_text, (m_length + 1) * sizeof(GChar), bytes));
    if (!block) ThrowNoMemory();
  }
  m_text = block;
  m_capacity = capacity;
}

void GString::SetLengthUnchecked(int length) {
  m_length = length;
  m_text[length] = 0;
}

void GString::AssignUnits(const GChar* units, int count) {
  if (Overlaps(units, size_t(count) * sizeof(GChar))) {
    GString copy(units, count, RawUnits());
    SwapText(copy);
    return;
  }
  SetLengthUnchecked(0);
  AppendUnits(units, count);
}

void GString::AppendUnits(const GChar* units, int count) {
  if (count <= 0) return;
  if (count > MaxLength - m_length) ThrowTooLong();
  if (m_length + count > m_capacity) {
    // The units may be part of this string's own text; find them again after the move.
    ptrdiff_t offset = units - m_text;
    bool own = Overlaps(units, size_t(count) * sizeof(GChar));
    Reserve(m_length + count);
    if (own) units = m_text + offset;
  }
  std::memmove(m_text + m_length, units, count * sizeof(GChar));
  SetLengthUnchecked(m_length + count);
}

void GString::AppendRepeated(GChar ch, int count) {
  if (count <= 0) return;
  if (count > MaxLength - m_length) ThrowTooLong();
  Reserve(m_length + count);
  for (int i = 0; i < count; ++i) m_text[m_length + i] = ch;
  SetLengthUnchecked(m_length + count);
}

void GString::InsertUnits(int index, const GChar* units, int count) {
  if (count <= 0) return;
  if (count > MaxLength - m_length) ThrowTooLong();
  if (Overlaps(units, size_t(count) * sizeof(GChar))) {
    GString copy(units, count, RawUnits());
    InsertUnits(index, copy.m_text, count);
    return;
  }
  Reserve(m_length + count);
  std::memmove(m_text + index + count, m_text + index, (m_length - index) * sizeof(GChar));
  std::memcpy(m_text + index, units, count * sizeof(GChar));
  SetLengthUnchecked(m_length + count);
}

void MendMovedTexts(std::uintptr_t oldBlock, GString* moved, int count) noexcept {
  // The only pointer a string holds into itself is m_text of a small one; it still points where
  // the string's inline block stood in the old block.
  const std::uintptr_t newBlock = reinterpret_cast<std::uintptr_t>(moved);
  for (int i = 0; i < count; ++i) {
    GString& target = moved[i];
    const std::uintptr_t small = reinterpret_cast<std::uintptr_t>(target.m_small);
    const bool isSmall =
        reinterpret_cast<std::uintptr_t>(target.m_text) == small - newBlock + oldBlock;
    if (isSmall) target.m_text = target.m_small;
    const int length = isSmall ? SmallTextLength(target.m_small, target.m_length)
                               : LengthWithin(target.m_text, target.m_length);
    if (length != target.m_length) target.SetLengthUnchecked(length);
  }
}

void GString::SwapText(GString& other) {
  bool thisSmall = IsSmall(), otherSmall = other.IsSmall();
  std::swap(m_text, other.m_text);
  std::swap(m_length, other.m_length);
  std::swap(m_capacity, other.m_capacity);
  GChar small[SmallCapacity + 1];
  std::memcpy(small, m_small, sizeof small);
  std::memcpy(m_small, other.m_small, sizeof small);
  std::memcpy(other.m_small, small, sizeof small);
  if (thisSmall) other.m_text = other.m_small;
  if (otherSmall) m_text = m_small;
}
