// The patch of a rebuilt disc against the image its rip was taken from, as the PATCH keyword has
// it made after a build: FOLDER's original.txt names the image's files (ripcd recorded them, with
// their SHA-1); once each is found unchanged, FOLDER\disc.xdelta is written against them joined,
// and FOLDER\disc.ppf where the disc kept the original's size. The messages go to patch.log in
// FOLDER as well, since PATCH runs this hidden.
#pragma once
#include <ostream>
#include <string>

namespace vellisk::patch {

inline constexpr const char* kPatchLogName = "patch.log";

// 0 when the patches were written (each checked by applying it first); 1 when the record, the
// original or the disc is missing, unreadable or changed, and then no patch stands in FOLDER:
// one of an earlier run, which no longer fits, is removed and said.
int ReleasePatches(const std::string& folder, std::ostream& out, std::ostream& err);

} // namespace vellisk::patch
