// GString searching, comparison and extraction.
#include "gstring.h"
#include "units.h"

using namespace textlib;

namespace {

GChar FoldAscii(GChar unit) {
  return (unit >= 'A' && unit <= 'Z') ? static_cast<GChar>(unit - 'A' + 'a') : unit;
}

int Sign(int difference) { return difference < 0 ? -1 : difference > 0 ? 1 : 0; }

} // namespace

int GString::Find(GChar ch) const { return FindUnit(m_text, m_length, ch); }

int GString::Find(GChar ch, int start) const {
  if (start < 0) ThrowBadPosition();
  // A start at or past the end only finds nothing, while a negative one throws.
  if (start >= m_length) return -1;
  // From 0 the full counted length is searched, with no cut at a zero unit.
  if (start == 0) return Find(ch);
  // Past the start the search covers Mid(start), which ends at the next zero unit.
  int found = FindUnit(m_text + start, LengthWithin(m_text + start, m_length - start), ch);
  return found < 0 ? -1 : start + found;
}

int GString::Find(const GChar* text) const { return Find(text, 0); }

int GString::Find(const GChar* text, int start) const {
  // A bad start gives -1 here instead of throwing. A start equal to the length is let through, so
  // an empty text is found there: in "abc" from 3 the result is 3.
  if (!text || start < 0 || start > m_length) return -1;
  int length = TextLength(text);
  if (length == 0) return start;
  int found = FindUnits(m_text + start, m_length - start, text, length);
  return found < 0 ? -1 : start + found;
}

int GString::FindOneOf(const GChar* set) const {
  if (!set || !*set) return -1;
  for (int i = 0; i < m_length; ++i)
    if (InSet(set, m_text[i])) return i;
  return -1;
}

int GString::ReverseFind(GChar ch) const {
  for (int i = m_length - 1; i >= 0; --i)
    if (m_text[i] == ch) return i;
  return -1;
}

int GString::Compare(const GChar* text) const {
  if (!text) return 1;
  for (int i = 0; i < m_length; ++i) {
    // Tested before the units are compared, so the loop never reads past the end of `text`. A zero
    // unit of our own at that place still counts as longer.
    if (text[i] == 0) return 1;
    if (m_text[i] != text[i]) return m_text[i] < text[i] ? -1 : 1;
  }
  // All our units matched non-zero ones, so this index is at most the terminator of `text`.
  return text[m_length] == 0 ? 0 : -1;
}

int GString::CompareNoCase(const GChar* text) const {
  if (!text) return 1;
  const GChar* a = m_text;
  GChar left, right;
  do {
    left = FoldAscii(*a++);
    right = FoldAscii(*text++);
  } while (left != 0 && left == right);
  // The difference itself is returned, not just its sign: "a" against "C" gives 97 - 99 = -2.
  return static_cast<int>(left) - static_cast<int>(right);
}

int GString::Collate(const GChar* text) const {
  if (!text) return 1;
  const GChar* a = m_text;
  // Testing `*a` is enough: if only `text` has ended, the units differ and the loop stops.
  while (*a && *a == *text) {
    ++a;
    ++text;
  }
  return Sign(static_cast<int>(*a) - static_cast<int>(*text));
}

GString GString::Left(int n) const {
  // A negative count takes the whole text, where Right throws.
  if (n < 0 || n >= m_length) return GString(m_text, m_length, RawUnits());
  return GString(m_text, n, RawUnits());
}

GString GString::Mid(int first, int count) const {
  if (first < 0 || first > m_length) ThrowBadPosition();
  int rest = m_length - first;
  // Comparing with `rest` avoids adding `first` and `count`, which could overflow.
  return GString(m_text + first, (count < 0 || count > rest) ? rest : count, RawUnits());
}

GString GString::Mid(int first) const {
  if (first < 0 || first > m_length) ThrowBadPosition();
  return GString(m_text + first, LengthWithin(m_text + first, m_length - first), RawUnits());
}

GString GString::Right(int n) const {
  if (n < 0) ThrowBadPosition();
  if (n >= m_length) return GString(m_text, m_length, RawUnits());
  return GString(m_text + m_length - n, n, RawUnits());
}

GString GString::SpanIncluding(const GChar* set) const {
  if (!set) return GString();
  int n = 0;
  while (n < m_length && m_text[n] && InSet(set, m_text[n])) ++n;
  return GString(m_text, n, RawUnits());
}

// The run also ends at a zero unit: "ab,c" with the set "," gives "ab".
GString GString::SpanExcluding(const GChar* set) const {
  if (!set) return GString();
  int n = 0;
  while (n < m_length && m_text[n] && !InSet(set, m_text[n])) ++n;
  return GString(m_text, n, RawUnits());
}
