// Files that are not regular files, for tests that a program refuses them: a FIFO, whose plain
// open waits for a writer, and the system's devices.
#pragma once
#include <filesystem>

namespace vellisk::testing {

// Makes a FIFO at `path`; false where the system has none that a path can name.
bool MakeFifo(const std::filesystem::path& path);

// The null device as a program of this system names it ("/dev/null", "NUL").
const char* NullDevice();
// A device that reports a full disk at every write ("/dev/full"); empty where there is none.
const char* FullDevice();

} // namespace vellisk::testing
