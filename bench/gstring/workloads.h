// The three measured workloads, written once for GString and once for the standard string of
// the same units, so both sides of every ratio do the same work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "gstring.h"

namespace gstring_bench {

using StdString = std::basic_string<GChar>;

const int AppendUnits = 10 * 1000 * 1000;
const int FindUnits = 32 * 1024 * 1024;   // 64 MiB of text
const int ReplaceUnits = 8 * 1024 * 1024; // 16 MiB of text

// Text from a small alphabet, so the first unit of the searched text matches often.
inline GChar UnitAt(uint32_t i) {
  uint32_t x = i * 2654435761u;
  return static_cast<GChar>('a' + (x >> 28));
}

inline StdString Haystack(int length) {
  StdString text(length, 0);
  for (int i = 0; i < length; ++i) text[i] = UnitAt(i);
  return text;
}

// The text searched for in the find workload: not in the haystack before its very end.
inline StdString Needle() { return StdString(GTEXT("needle-at-the-end")); }

inline StdString FindText() {
  StdString text = Haystack(FindUnits);
  const StdString needle = Needle();
  text.replace(text.size() - needle.size(), needle.size(), needle);
  return text;
}

// Every 61st position holds the replaced text.
inline StdString ReplaceText() {
  StdString text = Haystack(ReplaceUnits);
  for (size_t i = 0; i + 3 <= text.size(); i += 61) text.replace(i, 3, GTEXT("<x>"));
  return text;
}

inline const GChar* ReplacedFrom() { return GTEXT("<x>"); }
inline const GChar* ReplacedTo() { return GTEXT("[[y]]"); }

inline void Load(GString& s, const StdString& text) {
  GChar* buffer = s.GetBuffer(static_cast<int>(text.size()));
  text.copy(buffer, text.size());
  s.ReleaseBuffer(static_cast<int>(text.size()));
}

inline int AppendGString() {
  GString s;
  for (int i = 0; i < AppendUnits; ++i) s += UnitAt(i);
  return s.GetLength();
}

inline int AppendStd() {
  StdString s;
  for (int i = 0; i < AppendUnits; ++i) s += UnitAt(i);
  return static_cast<int>(s.size());
}

inline int FindGString(const GString& s, const StdString& needle) { return s.Find(needle.c_str()); }

inline int FindStd(const StdString& s, const StdString& needle) {
  return static_cast<int>(s.find(needle));
}

inline int ReplaceGString(GString& s) { return s.Replace(ReplacedFrom(), ReplacedTo()); }

// The usual replace-all on a standard string: copy the stretches between matches into a new
// string, then take it over.
inline int ReplaceStd(StdString& s) {
  const StdString from = ReplacedFrom(), to = ReplacedTo();
  StdString result;
  int count = 0;
  size_t position = 0, found;
  while ((found = s.find(from, position)) != StdString::npos) {
    result.append(s, position, found - position);
    result += to;
    position = found + from.size();
    ++count;
  }
  if (count == 0) return 0;
  result.append(s, position, StdString::npos);
  s.swap(result);
  return count;
}

} // namespace gstring_bench
