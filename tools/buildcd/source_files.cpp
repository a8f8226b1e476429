/*
 * Opens, measures and reads the source files that a description names, and turns every failure
 * into a DescriptionError that carries the line's origin. OpenSource is the way in for the other
 * functions, and SizeOf checks the length against a disc before anything is allocated or read by
 * it.
 */
#include "tools/buildcd/source_files.h"

#include "tools/buildcd/description_lines.h"
#include "tools/cdxa/sector_format.h"
#include "tools/system/tool_system.h"

#include <algorithm>

namespace vellisk::buildcd {

using toolsystem::FileHandle;

namespace {

// A disc holds far less than 2 GiB, so a size that a long cannot carry is too large anyway.
uint32_t SizeOf(std::FILE* file, const std::string& path, const Origin& origin) {
  if (std::fseek(file, 0, SEEK_END) != 0)
    throw DescriptionError(origin, "cannot read \"" + path + "\"");
  const long size = std::ftell(file);
  if (size < 0 || uint64_t(size) > uint64_t(cdxa::kMaxSectors) * cdxa::kForm1DataSize)
    throw DescriptionError(origin, "\"" + path + "\" is larger than a disc holds");
  // The measuring left the position at the end; ScanStream and ReadSmallFile read on from here and
  // need the first byte.
  std::fseek(file, 0, SEEK_SET);
  return uint32_t(size);
}

} // namespace

// The open stream passes to the caller, and the functions below put it in a FileHandle before
// anything else can throw.
std::FILE* OpenSource(const std::string& path, const Origin& origin) {
  toolsystem::DataFileFault fault;
  std::FILE* file = toolsystem::OpenDataFile(SystemPathOf(path), fault);
  if (!file) throw DescriptionError(origin, toolsystem::DataFileProblem(fault, path));
  return file;
}

uint32_t MeasureSource(const std::string& path, const Origin& origin) {
  FileHandle file(OpenSource(path, origin));
  return SizeOf(file.get(), path, origin);
}

StreamFacts ScanStream(const std::string& path, const Origin& origin) {
  FileHandle file(OpenSource(path, origin));
  const uint32_t size = SizeOf(file.get(), path, origin);
  if (size % cdxa::kXaSectorSize != 0)
    throw DescriptionError(origin, "\"" + path + "\" holds " + std::to_string(size) +
                                       " bytes, not a whole number of 2336-byte sectors");
  StreamFacts facts;
  facts.sectors = size / uint32_t(cdxa::kXaSectorSize);
  constexpr size_t kBatch = 64;
  std::vector<uint8_t> buffer(kBatch * cdxa::kXaSectorSize);
  // -1 means that no sector has been seen, so the first one cannot count as a change. After that
  // each channel is compared with the one before: 1, 1, 2 sets severalChannels at the third
  // sector.
  int channel = -1;
  for (uint32_t done = 0; done < facts.sectors;) {
    // The last batch may be short: 150 sectors are read as 64, 64 and 22. An empty file skips the
    // loop and leaves both form flags false.
    const size_t want = std::min<size_t>(kBatch, facts.sectors - done);
    if (std::fread(buffer.data(), cdxa::kXaSectorSize, want, file.get()) != want)
      throw DescriptionError(origin, "cannot read \"" + path + "\"");
    for (size_t i = 0; i < want; ++i) {
      const uint8_t* subheader = buffer.data() + i * cdxa::kXaSectorSize;
      // done + i is the sector's index in the whole file, not in the batch.
      if (done + i == 0) facts.fileNumber = subheader[0];
      if (subheader[2] & cdxa::kSubmodeForm2)
        facts.anyForm2 = true;
      else
        facts.anyForm1 = true;
      if (channel >= 0 && channel != subheader[1]) facts.severalChannels = true;
      channel = subheader[1];
    }
    done += uint32_t(want);
  }
  return facts;
}

std::vector<uint8_t> ReadSmallFile(const std::string& path, const Origin& origin) {
  FileHandle file(OpenSource(path, origin));
  const uint32_t size = SizeOf(file.get(), path, origin);
  std::vector<uint8_t> bytes(size);
  // An empty file gives an empty vector without a read.
  if (size > 0 && std::fread(bytes.data(), 1, size, file.get()) != size)
    throw DescriptionError(origin, "cannot read \"" + path + "\"");
  return bytes;
}

} // namespace vellisk::buildcd
