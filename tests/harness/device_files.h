// Devices that are not regular files, for tests that a program refuses them (a FIFO is made by
// tests/e2e/fault_tools.h).
#pragma once

namespace vellisk::testing {

// The null device as a program of this system names it ("/dev/null", "NUL"; run as root, a node
// of that device in a folder of the test's own).
const char* NullDevice();
// A device that reports a full disk at every write ("/dev/full", or as root a node of it);
// empty where there is none.
const char* FullDevice();

} // namespace vellisk::testing
