/*
 * Works out the full path and the fallback title that GFile keeps. The path comes from the system
 * first; its root then selects the volume whose flags decide whether the case or the last
 * component is rewritten. Every result is cut to its array and zero-terminated.
 */
#include "full_path.h"

namespace textlib {

namespace {

bool IsSeparator(GChar c) { return c == '\\' || c == '/'; }

int Length(const GChar* text) {
  int n = 0;
  if (text)
    while (text[n] != 0) ++n;
  return n;
}

// Copies at most `limit` units of `from` (null: none) to `to` and ends it with a zero unit.
void CopyCut(const GChar* from, GChar* to, int limit) {
  int n = 0;
  if (from)
    for (; n < limit && from[n] != 0; ++n) to[n] = from[n];
  to[n] = 0;
}

int SkipName(const GChar* path, int i, int n) {
  while (i < n && !IsSeparator(path[i])) ++i;
  return i;
}

} // namespace

int PathRootLength(const GChar* path) {
  const int n = Length(path);
  for (int i = 0; i + 1 < n; ++i) {
    if (!IsSeparator(path[i]) || !IsSeparator(path[i + 1])) continue;
    // For "\\srv\shr\dir" the server ends at 5 and the share at 9, so the root is 10 units long,
    // closing separator included.
    const int server = SkipName(path, i + 2, n);
    if (server >= n) return n;
    const int share = SkipName(path, server + 1, n);
    return share >= n ? n : share + 1;
  }
  for (int i = 0; i < n; ++i)
    if (IsSeparator(path[i])) return i + 1;
  return n;
}

void ComputeFullPath(const GChar* name, GChar (&full)[PathUnits]) {
  int filePart = -1;
  const int written = name ? textlib::GetFullPathNameCall(name, PathUnits, full, filePart) : 0;
  // A result of PathUnits or more is the size needed, not a length written.
  if (written <= 0 || written >= PathUnits) {
    CopyCut(name, full, PathUnits - 1);
    return;
  }

  GChar root[PathUnits];
  CopyCut(full, root, PathUnits - 1);
  // Cut in the copy only: "C:\dir\a.txt" becomes "C:\" here.
  root[PathRootLength(root)] = 0;
  unsigned int flags = 0;
  if (!textlib::GetVolumeFlagsCall(root, flags)) return;

  if (!(flags & textlib::CaseIsPreserved)) textlib::UpperCaseCall(full);
  if (!(flags & textlib::UnicodeStoredOnDisk) && filePart >= 0) {
    GChar stored[PathUnits];
    if (textlib::FindStoredNameCall(name, stored))
      CopyCut(stored, full + filePart, PathUnits - 1 - filePart);
  }
}

void FallbackTitle(const GChar* path, GChar (&title)[TitleUnits]) {
  int start = 0;
  for (int i = 0; path && path[i] != 0; ++i)
    if (IsSeparator(path[i]) || path[i] == ':') start = i + 1;
  CopyCut(path ? path + start : nullptr, title, TitleUnits - 1);
}

} // namespace textlib
