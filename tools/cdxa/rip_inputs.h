// The files that a rip holds beside its file list and that the description must take in, or the
// rebuild is another disc with nothing said: keep.txt (what the list cannot say of the original)
// and tracks.cti (the audio tracks). The shipped disc.cti takes both in; an older one, or the
// user's own, may not. ripcd names such a description when it keeps one, buildcd refuses it.
#pragma once
#include <string>

namespace vellisk::cdxa {

struct RipInput {
  const char* file;    // in the folder the build runs in
  const char* line;    // the line of the shipped disc.cti that takes it in
  const char* where;   // where that line stands
  const char* holds;   // what the rebuild would lose without it
  const char* without; // what removing the file builds instead
};

inline constexpr RipInput kRipInputs[] = {
    {"keep.txt", "OptionalKeep .\\keep.txt", "in its Track XA block",
     "what ripcd kept of the original disc (the descriptor, the records' fields and dates, raw "
     "sectors)",
     "a disc of the build's own bytes"},
    {"tracks.cti", "OptionalInclude .\\tracks.cti", "after the EndTrack of its Track XA block",
     "the disc's audio tracks", "the data track alone"},
};

// What is wrong with `description` (as named to the user), which takes in no `input` although
// the folder holds it, and what to do.
std::string UntakenRipInput(const std::string& description, const RipInput& input);

} // namespace vellisk::cdxa
