// The disc build script and the stripper launch.
#pragma once
#include <string>

namespace vellisk {

struct LayoutSession;

// Writes disc.ctl and the program folder's disc.bat, and starts the script hidden. Returns 0.
int BuildCD(LayoutSession& session);

// The stripper's command line: .\utility\sectrim "IN" "OUT".
std::string StripperCommand(const char* input, const char* output);

// Starts the stripper on the two paths; the launch's success value.
int StripXA(const char* input, const char* output);

} // namespace vellisk
