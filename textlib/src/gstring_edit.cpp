// GString appending, inserting, removing, replacing and reordering.
#include <algorithm>
#include <exception>

#include "gstring.h"
#include "text_services.h"
#include "units.h"

using namespace textlib;

namespace {

bool IsWhiteSpace(GChar unit) {
  if ((unit >= 0x09 && unit <= 0x0D) || unit == 0x20 || unit == 0xA0) return true;
  return unit >= 0x100 && unit != 0xFFFF && IsSystemSpace(unit);
}

bool IsUnit(GChar unit, GChar wanted) { return unit == wanted; }

template <typename Match> int LeadingRun(const GChar* units, int length, Match match) {
  int n = 0;
  while (n < length && match(units[n])) ++n;
  return n;
}

template <typename Match> int TrailingRun(const GChar* units, int length, Match match) {
  int n = 0;
  while (n < length && match(units[length - 1 - n])) ++n;
  return n;
}

} // namespace

void GString::Append(const GChar* text) {
  if (!text) return;
  try {
    AppendUnits(text, TextLength(text));
  } catch (const std::exception&) {
  }
}

void GString::Append(const GString& other) {
  try {
    AppendUnits(other.m_text, LengthWithin(other.m_text, other.m_length));
  } catch (const std::exception&) {
  }
}

void GString::Append(GChar ch, int count) {
  if (ch == 0) return;
  try {
    AppendRepeated(ch, count);
  } catch (const std::exception&) {
  }
}

GString& GString::operator<<(const GString& other) {
  Append(other);
  return *this;
}

const GString& GString::operator+=(const GString& other) {
  Append(other);
  return *this;
}

void GString::GrowByOne() { Reserve(m_length + 1); }

int GString::Insert(int index, GChar ch) {
  if (index >= m_length) {
    if (ch != 0) *this += ch;
  } else {
    InsertUnits(std::max(index, 0), &ch, 1);
  }
  return m_length;
}

int GString::Insert(int index, const GChar* text) {
  if (!text) return m_length;
  int length = TextLength(text);
  if (index >= m_length)
    AppendUnits(text, length);
  else
    InsertUnits(std::max(index, 0), text, length);
  return m_length;
}

int GString::Delete(int index, int count) {
  // An index outside the text removes nothing; a count reaching past the end, or a negative
  // one, removes everything from the index on.
  if (index < 0 || index > m_length) return m_length;
  int end = (count < 0 || count > m_length - index) ? m_length : index + count;
  std::copy(m_text + end, m_text + m_length + 1, m_text + index);
  m_length -= end - index;
  return m_length;
}

int GString::Remove(GChar ch) {
  if (m_length == 0) return 0;
  int oldLength = m_length;
  int kept = 0;
  for (int i = 0; i < m_length; ++i)
    if (m_text[i] != ch) m_text[kept++] = m_text[i];
  SetLengthUnchecked(LengthWithin(m_text, kept));
  return oldLength - m_length;
}

void GString::TrimLeft() { Delete(0, LeadingRun(m_text, m_length, IsWhiteSpace)); }

void GString::TrimRight() {
  SetLengthUnchecked(m_length - TrailingRun(m_text, m_length, IsWhiteSpace));
}

void GString::TrimLeft(GChar ch) {
  Delete(0, LeadingRun(m_text, m_length, [ch](GChar u) { return IsUnit(u, ch); }));
}

void GString::TrimRight(GChar ch) {
  SetLengthUnchecked(m_length -
                     TrailingRun(m_text, m_length, [ch](GChar u) { return IsUnit(u, ch); }));
}

void GString::SetLength(int n) {
  if (n < m_length) {
    int kept = n < 0 ? m_length : n;
    SetLengthUnchecked(LengthWithin(m_text, kept));
  } else if (n > m_length) {
    AppendRepeated(0x20, n - m_length);
  }
}

int GString::Replace(GChar from, GChar to) {
  int count = 0;
  for (int i = 0; i < m_length; ++i) {
    if (m_text[i] == from) {
      m_text[i] = to;
      ++count;
    }
  }
  return count;
}

int GString::Replace(const GChar* from, const GChar* to) {
  if (!from || !*from) return 0;
  const int fromLength = TextLength(from);
  int found = FindUnits(m_text, m_length, from, fromLength);
  if (found < 0) return 0;
  const int toLength = to ? TextLength(to) : 0;
  // The result is built apart and taken over at the end, so `from` and `to` stay readable even
  // when they point into this string. The part before the first match, and the rest after it,
  // are passed on by the zero-stop rule: the text ends at the first zero unit in either.
  GString result;
  result.AppendUnits(m_text, LengthWithin(m_text, found));
  result.AppendUnits(to, toLength);
  int count = 1;
  int position = found + fromLength;
  for (;;) {
    // A match cannot span a zero unit (`from` holds none), so the search may run over the whole
    // counted text; each stretch before a match is checked for a zero unit as it is copied.
    found = FindUnits(m_text + position, m_length - position, from, fromLength);
    int stretch = found < 0 ? m_length - position : found;
    int kept = LengthWithin(m_text + position, stretch);
    result.AppendUnits(m_text + position, kept);
    if (found < 0 || kept < stretch) break;
    result.AppendUnits(to, toLength);
    ++count;
    position += found + fromLength;
  }
  SwapText(result);
  return count;
}

void GString::MakeUpper() {
  for (int i = 0; i < m_length; ++i)
    if (m_text[i] >= 'a' && m_text[i] <= 'z') m_text[i] = static_cast<GChar>(m_text[i] - 'a' + 'A');
  SetLengthUnchecked(LengthWithin(m_text, m_length));
}

void GString::MakeLower() {
  for (int i = 0; i < m_length; ++i)
    if (m_text[i] >= 'A' && m_text[i] <= 'Z') m_text[i] = static_cast<GChar>(m_text[i] - 'A' + 'a');
  SetLengthUnchecked(LengthWithin(m_text, m_length));
}

void GString::MakeReverse() { std::reverse(m_text, m_text + m_length); }
