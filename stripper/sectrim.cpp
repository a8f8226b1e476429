#include "stripper/sectrim.h"

#include "stripper/file_identity.h"
#include "stripper/input_window.h"
#include "stripper/output_blocks.h"
#include "stripper/raw_stream.h"
#include "stripper/sector_layout.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vellisk {
namespace {

constexpr char kUsage[] =
    "\n  program <input> <output>\n\n  example: sectrim.exe infile outfile\n\n";
constexpr char kCheckArguments[] = "\n  Check number of arguments.\n";
constexpr char kPressEnter[] = "\n  Press Enter to exit this program.\n";

// Large enough that system calls are rare next to the sectors (one read per 111 sectors, one
// write per 449), since under Wine each read and write costs far more than the kernel's own call.
// The window stays small enough for a core's cache between the read and the copy into the
// output block (a window of 1 MiB made the native build slower), and the output goes out in whole
// pages, as writes that end inside a page cost the kernel more. Memory use is the window and
// two output blocks (one filled while the other is written), whatever the size of the file.
constexpr std::size_t kInputWindowSize = std::size_t{256} << 10;
constexpr std::size_t kOutputBlockSize = std::size_t{1} << 20;

// A twin of toolsystem::FileHandle, kept because sectrim links nothing of the system's own.
// An open stream, closed at the end unless Close() closed it before.
class OwnedStream {
public:
  explicit OwnedStream(std::FILE* stream) : stream_(stream) {}
  ~OwnedStream() {
    if (stream_) std::fclose(stream_);
  }
  OwnedStream(const OwnedStream&) = delete;
  OwnedStream& operator=(const OwnedStream&) = delete;

  std::FILE* get() const { return stream_; }
  bool Close() {
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    return closed;
  }

private:
  std::FILE* stream_;
};

int ShowUsage(std::FILE* keys, std::FILE* out) {
  std::fputs(kUsage, out);
  std::fputs(kCheckArguments, out);
  std::fputs(kPressEnter, out);
  std::fflush(out);
  // Any character ends the wait; so does the end of input, where nobody is there to press Enter.
  std::fgetc(keys);
  return 1;
}

std::int64_t InputSize(std::FILE* input) {
  if (!SeekStream(input, 0, SEEK_END)) return 0;
  const std::int64_t size = TellStream(input);
  return size > 0 ? size : 0;
}

// Where the first sector begins: behind the RIFF header when the file starts with its signature.
std::int64_t FirstSectorStart(InputWindow& input, std::FILE* out) {
  unsigned char probe[kHeaderProbeSize];
  input.Seek(0);
  const std::size_t got = input.Read(probe, sizeof probe);
  if (got >= sizeof kRiffSignature &&
      std::memcmp(probe, kRiffSignature, sizeof kRiffSignature) == 0) {
    std::fputs("RIFF header found\n", out);
    return std::int64_t{kRiffHeaderSize};
  }
  return 0;
}

enum class CopyResult { Done, ReadFailed, WriteFailed };

// The count comes from the whole size, header included, so when a header leaves less than 44
// bytes beyond a multiple of 2352 the last counted sector ends past the end of the file. Its
// missing tail is written as zero bytes: the output still holds count kept parts, and nothing of
// the sector before is repeated in it.
CopyResult FillBlocks(InputWindow& input, OutputBlocks& blocks, std::int64_t start,
                      std::int64_t count) {
  std::int64_t offset = start;
  for (std::int64_t sector = 0; sector < count; ++sector) {
    offset += kDroppedPrefix;
    input.Seek(offset);
    for (std::size_t left = kKeptSize; left > 0;) {
      std::size_t room = 0;
      unsigned char* kept = blocks.Room(room);
      if (!kept) return CopyResult::WriteFailed;
      const std::size_t want = std::min(room, left);
      const std::size_t got = input.Read(kept, want);
      if (got < want && input.Failed()) return CopyResult::ReadFailed;
      std::memset(kept + got, 0, want - got);
      blocks.Used(want);
      left -= want;
    }
    offset += kKeptSize;
  }
  return blocks.Finish() ? CopyResult::Done : CopyResult::WriteFailed;
}

// errno tells why a copy failed, as it stood when the failure was seen.
CopyResult CopyKeptParts(InputWindow& input, std::FILE* output, std::int64_t start,
                         std::int64_t count) {
  CopyResult result;
  int error;
  {
    OutputBlocks blocks(output, kOutputBlockSize);
    result = FillBlocks(input, blocks, start, count);
    error = errno;
  }
  errno = error;
  return result;
}

// What the rules leave out of the output or fill in, said on standard error; the output is
// what they give all the same.
void ReportShortfall(std::int64_t size, std::int64_t start, std::int64_t count, std::FILE* err) {
  const long long covered_end = start + count * std::int64_t{kRawSectorSize};
  if (count == 0) {
    std::fprintf(err,
                 "the input holds %lld bytes, less than one sector of 2352: the output is empty\n",
                 static_cast<long long>(size));
  } else if (covered_end < size) {
    std::fprintf(err, "%lld bytes after the last whole sector were left out\n",
                 static_cast<long long>(size - covered_end));
  } else if (covered_end > size) {
    std::fprintf(
        err,
        "the last sector lacks its final %lld bytes (the RIFF header takes 44 bytes of the "
        "counted size); they were written as zeros\n",
        static_cast<long long>(covered_end - size));
  }
}

// A failed copy leaves no output that looks like a result: it is emptied, closed and removed.
void DiscardOutput(OwnedStream& output, const char* output_path, const char* what, const char* path,
                   int error, std::FILE* err) {
  if (output.get()) {
    EmptyOutput(output.get());
    output.Close();
  }
  const bool removed = std::remove(output_path) == 0;
  std::fprintf(err, "%s %s failed (%s); %s\n", what, path, std::strerror(error),
               removed ? "the partial output was removed"
                       : "the partial output could not be removed");
}

} // namespace

int StripSectors(const char* input_path, const char* output_path, std::FILE* out, std::FILE* err) {
  // Unbuffered: the input window below is its buffer.
  OwnedStream input(OpenRawInput(input_path));
  if (!input.get()) {
    std::fprintf(err, "fopen(%s,rb) failed\n", input_path);
    return 1;
  }
  std::setvbuf(input.get(), nullptr, _IONBF, 0);
  if (!ProbeEnd(input.get())) {
    std::fputs("SetFilePointer(0,FILE_END) failed\n", err);
    return 1;
  }
  if (!SeekStream(input.get(), 0, SEEK_SET)) {
    std::fputs("fseek(0,SEEK_SET) failed\n", err);
    return 1;
  }
  // Opening the output empties it, so it must not be the input under any name.
  if (std::strcmp(input_path, output_path) == 0 || SameFile(input.get(), output_path)) {
    std::fputs("input filenames must differ\n", err);
    return 1;
  }
  OwnedStream output(OpenRawOutput(output_path));
  if (!output.get()) {
    std::fprintf(err, "fopen(%s,wb+) failed\n", output_path);
    return 1;
  }
  const std::int64_t size = InputSize(input.get());
  const std::int64_t count = size / std::int64_t{kRawSectorSize};
  if (!ReserveOutput(output.get(), count * std::int64_t{kKeptSize})) {
    DiscardOutput(output, output_path, "writing", output_path, errno, err);
    return 1;
  }
  InputWindow window(input.get(), kInputWindowSize);
  const std::int64_t start = FirstSectorStart(window, out);
  errno = 0;
  switch (CopyKeptParts(window, output.get(), start, count)) {
  case CopyResult::ReadFailed:
    DiscardOutput(output, output_path, "reading", input_path, errno, err);
    return 1;
  case CopyResult::WriteFailed:
    DiscardOutput(output, output_path, "writing", output_path, errno, err);
    return 1;
  case CopyResult::Done: break;
  }
  if (!output.Close()) {
    DiscardOutput(output, output_path, "writing", output_path, errno, err);
    return 1;
  }
  ReportShortfall(size, start, count, err);
  std::fputs("done\n", out);
  return 0;
}

int RunSectrim(int count, const char* const* args, std::FILE* keys, std::FILE* out,
               std::FILE* err) {
  if (count != 2) return ShowUsage(keys, out);
  return StripSectors(args[0], args[1], out, err);
}

} // namespace vellisk
