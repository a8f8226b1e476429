// Opening the files that hold a tool's data (sources, the system area, included descriptions):
// regular files only. One implementation per system (data_file_<system>.cpp).
#pragma once
#include <cstdio>
#include <string>

namespace vellisk::cdxa {

enum class DataFileFault { None, CannotOpen, Folder, NotAFile };

// Opens `path` (in the system's form) for reading in byte mode. A folder, a FIFO or a device is
// refused, and the open never waits: a FIFO without a writer would hold a plain open forever, a
// device would be read without end.
std::FILE* OpenDataFile(const std::string& path, DataFileFault& fault);

// What is wrong, naming the path as `shown`: "cannot open "P"", ""P" is a folder, not a file",
// ""P" is not a regular file but a FIFO or a device".
std::string DataFileProblem(DataFileFault fault, const std::string& shown);

} // namespace vellisk::cdxa
