// The tools' output files, one implementation per system (output_file_<system>.cpp): creating
// one, and claiming its room on the disk before it is written. The blocks are set aside in one step, so a disk without room says so
// before any sector is encoded, and the writes that follow fill blocks the file already owns
// instead of having a block found for each page as it is written (on ext4 that finding is about a
// third of the time a large buffered write takes). The file's size is left as it is: a file cut
// short by a failure still shows only what was written.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace vellisk::cdxa {

// Opens `path` (in the system's form) for writing in byte mode, created or emptied, as
// fopen(path, "wb") does; null when it cannot. A new file is not truncated: Wine truncates one
// that fopen creates, and ext4 then writes a file emptied by a truncation back to the disk when
// it is closed, which for an image costs a third of its build.
std::FILE* CreateOutputFile(const std::string& path);

// An output that CreateOutputFile opened, closed at the end unless Close() closed it before.
class OutputFile {
public:
  explicit OutputFile(std::FILE* stream) : stream_(stream) {}
  ~OutputFile() {
    if (stream_) std::fclose(stream_);
  }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  std::FILE* get() const { return stream_; }
  bool Close() { // false when the last of the data could not be written
    std::FILE* const stream = stream_;
    stream_ = nullptr;
    return std::fclose(stream) == 0;
  }

private:
  std::FILE* stream_;
};

enum class FileRoom {
  Reserved,
  NotReserved, // the file system or the file (a device, a pipe) cannot set room aside: write on
  NoRoom,      // the disk, a quota or a file size limit leaves less than `bytes`
};

FileRoom ReserveRoom(std::FILE* file, uint64_t bytes);

} // namespace vellisk::cdxa
