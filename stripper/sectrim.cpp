#include "stripper/sectrim.h"

#include "stripper/file_identity.h"
#include "stripper/input_window.h"
#include "stripper/raw_stream.h"
#include "stripper/sector_layout.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace vellisk {
namespace {

constexpr char kUsage[] = "\n  program <input> <output>\n\n  example: sectrim.exe infile outfile\n\n";
constexpr char kCheckArguments[] = "\n  Check number of arguments.\n";
constexpr char kPressEnter[] = "\n  Press Enter to exit this program.\n";

// Large enough that system calls are rare next to the sectors (one read per 55 sectors, one
// write per 112), small enough that both stay in a core's cache between the read and the write.
// Memory use is these two, whatever the size of the file.
constexpr std::size_t kInputWindowSize = std::size_t{128} << 10;
constexpr std::size_t kOutputBufferSize = std::size_t{256} << 10;

// An open stream with the buffer it was given (none: unbuffered); the stream is closed, and so
// flushed, before its buffer goes away.
class OwnedStream {
public:
  OwnedStream(std::FILE* stream, std::size_t buffer_size)
      : buffer_(stream ? buffer_size : 0), stream_(stream) {
    if (stream_)
      std::setvbuf(stream_, buffer_size ? buffer_.data() : nullptr, buffer_size ? _IOFBF : _IONBF,
                   buffer_size);
  }
  ~OwnedStream() {
    if (stream_) std::fclose(stream_);
  }
  OwnedStream(const OwnedStream&) = delete;
  OwnedStream& operator=(const OwnedStream&) = delete;

  std::FILE* get() const { return stream_; }

private:
  std::vector<char> buffer_;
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

std::int64_t SectorCount(std::FILE* input) {
  if (!SeekStream(input, 0, SEEK_END)) return 0;
  const std::int64_t size = TellStream(input);
  return size > 0 ? size / std::int64_t{kRawSectorSize} : 0;
}

// Where the first sector begins: behind the RIFF header when the file starts with its signature.
std::int64_t FirstSectorStart(InputWindow& input, std::FILE* out) {
  unsigned char probe[kHeaderProbeSize];
  input.Seek(0);
  const std::size_t got = input.Read(probe, sizeof probe);
  if (got >= sizeof kRiffSignature && std::memcmp(probe, kRiffSignature, sizeof kRiffSignature) == 0) {
    std::fputs("RIFF header found\n", out);
    return std::int64_t{kRiffHeaderSize};
  }
  return 0;
}

// The count comes from the whole size, header included, so when a header leaves less than 44
// bytes beyond a multiple of 2352 the last counted sector ends past the end of the file. Its
// missing tail is written as zero bytes: the output still holds count kept parts, and nothing of
// the sector before is repeated in it. Other read and write results are not checked.
void CopyKeptParts(InputWindow& input, std::FILE* output, std::int64_t start, std::int64_t count) {
  unsigned char kept[kKeptSize];
  std::int64_t offset = start;
  for (std::int64_t sector = 0; sector < count; ++sector) {
    offset += kDroppedPrefix;
    input.Seek(offset);
    const std::size_t got = input.Read(kept, kKeptSize);
    std::memset(kept + got, 0, kKeptSize - got);
    std::fwrite(kept, 1, kKeptSize, output);
    offset += kKeptSize;
  }
}

} // namespace

int StripSectors(const char* input_path, const char* output_path, std::FILE* out, std::FILE* err) {
  // Unbuffered: the input window below is its buffer.
  const OwnedStream input(OpenRawInput(input_path), 0);
  if (!input.get()) {
    std::fprintf(err, "fopen(%s,rb) failed\n", input_path);
    return 1;
  }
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
  const OwnedStream output(std::fopen(output_path, "wb+"), kOutputBufferSize);
  if (!output.get()) {
    std::fprintf(err, "fopen(%s,wb+) failed\n", output_path);
    return 1;
  }
  const std::int64_t count = SectorCount(input.get());
  InputWindow window(input.get(), kInputWindowSize);
  const std::int64_t start = FirstSectorStart(window, out);
  CopyKeptParts(window, output.get(), start, count);
  std::fputs("done\n", out);
  return 0;
}

int RunSectrim(int count, const char* const* args, std::FILE* keys, std::FILE* out, std::FILE* err) {
  if (count != 2) return ShowUsage(keys, out);
  return StripSectors(args[0], args[1], out, err);
}

} // namespace vellisk
