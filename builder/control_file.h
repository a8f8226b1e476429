// The volume description "disc.ctl" written from a folder tree.
#pragma once
#include <cstdio>

namespace vellisk {

struct LayoutSession;

inline constexpr int kMaxWalkPath = 257; // plus "\*" and the terminator fit 260

// Writes .\disc.ctl for the tree at `root`. The result is not read by callers.
int CreateCtl(const char* root, LayoutSession& session);

struct ControlFileResult {
  int code = 0;        // what CreateCtl returns
  bool written = true; // false when disc.ctl could not be created, or was cut short and removed
};

// CreateCtl, telling the build whether disc.ctl could be written; a root that cannot be listed or
// a path that is too long leaves the old file, and counts as written.
ControlFileResult WriteControlFile(const char* root, LayoutSession& session);

// Appends one directory's lines (subdirectories first, then files) and its end line.
int ParseDirctory(LayoutSession& session, std::FILE* control, const char* path);

} // namespace vellisk
