// The files a description names, looked at before the layout: sizes, and what a stream's
// sectors hold (its directory record says so ahead of the stream itself).
#pragma once
#include "tools/buildcd/description.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vellisk::buildcd {

// The size of a source in bytes; an error naming the line when it cannot be read or does not fit
// on a disc.
uint32_t MeasureSource(const std::string& path, const Origin& origin);

struct StreamFacts {
  uint32_t sectors = 0;
  bool anyForm1 = false;
  bool anyForm2 = false;
  bool severalChannels = false;
  uint8_t fileNumber = 0; // of the first sector
};

// Reads the sub-headers of a file of 2336-byte sectors; its size must be a whole number of them.
StreamFacts ScanStream(const std::string& path, const Origin& origin);

// Reads a whole small file (the system area).
std::vector<uint8_t> ReadSmallFile(const std::string& path, const Origin& origin);

// Opens a source for reading, with an error naming the line when it cannot be opened or is not a
// regular file.
std::FILE* OpenSource(const std::string& path, const Origin& origin);

} // namespace vellisk::buildcd
