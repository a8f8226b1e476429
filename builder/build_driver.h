// The disc build script and the stripper launch.
#pragma once
#include "platform/process.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vellisk {

struct LayoutSession;

// A build's script kept for the caller that waits for it, and its image and log as they were
// before (the stamps of disc.bin and disc.log, none for a file that was not there).
struct StartedBuild {
  platform::KeptChild script = 0;
  std::optional<uint64_t> imageBefore;
  std::optional<uint64_t> logBefore;
};

// Writes disc.ctl and the program folder's disc.bat, and starts the script hidden; with `kept`,
// the script is kept there to be waited for. A script that cannot be started is said. Returns 0.
int BuildCD(LayoutSession& session, StartedBuild* kept = nullptr);

// Waits for the script of `build` to end, then copies what the tools wrote to disc.log to
// standard output (a log of an earlier build is not theirs). True when the script made a new
// disc.bin; otherwise one message says so.
bool WaitForBuild(StartedBuild& build);

// PATCH, after a build that made disc.bin: runs .\utility\patchcd release, which writes
// disc.xdelta and, where the disc kept the original's size, disc.ppf against the image that the
// rip's original.txt names, and copies what it wrote to patch.log to standard output. True when it
// wrote a new disc.xdelta; otherwise one message says so.
bool MakePatches();

// The stripper's command line: .\utility\sectrim "IN" "OUT".
std::string StripperCommand(const char* input, const char* output);

// Starts the stripper on the two paths; the launch's success value.
int StripXA(const char* input, const char* output);

} // namespace vellisk
