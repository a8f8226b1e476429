// The raw-sector stripper: turns 2352-byte raw sectors (optionally behind a 44-byte RIFF header)
// into their 2336-byte kept parts. main() only hands over its arguments and standard streams, so
// tests and fuzzers drive the same code.
#pragma once
#include <cstdio>

namespace vellisk {

// Runs sectrim on its arguments (the program name excluded) and returns the exit status.
// Usage and progress texts go to `out`, error texts to `err`; after the usage text one character
// is read from `keys` (end of input ends the wait as well).
int RunSectrim(int count, const char* const* args, std::FILE* keys, std::FILE* out, std::FILE* err);

// The work after the argument count was found right: checks, then strips `input` into `output`.
// Returns the exit status; both files are closed when it returns.
int StripSectors(const char* input, const char* output, std::FILE* out, std::FILE* err);

} // namespace vellisk
