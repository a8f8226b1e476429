#include "stripper/sectrim.h"

#include "stripper/file_identity.h"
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

// A stream together with the buffer it was given; the stream is closed (and so flushed) before
// its buffer goes away.
class BufferedStream {
public:
  BufferedStream(std::FILE* stream, std::size_t buffer_size)
      : buffer_(stream ? buffer_size : 0), stream_(stream) {
    if (stream_) std::setvbuf(stream_, buffer_.data(), _IOFBF, buffer_.size());
  }
  ~BufferedStream() {
    if (stream_) std::fclose(stream_);
  }
  BufferedStream(const BufferedStream&) = delete;
  BufferedStream& operator=(const BufferedStream&) = delete;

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
std::int64_t FirstSectorStart(std::FILE* input, std::FILE* out) {
  char probe[kHeaderProbeSize];
  SeekStream(input, 0, SEEK_SET);
  const std::size_t got = std::fread(probe, 1, sizeof probe, input);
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
void CopyKeptParts(std::FILE* input, std::FILE* output, std::int64_t start, std::int64_t count) {
  unsigned char kept[kKeptSize];
  std::int64_t offset = start;
  for (std::int64_t sector = 0; sector < count; ++sector) {
    offset += kDroppedPrefix;
    SeekStream(input, offset, SEEK_SET);
    const std::size_t got = std::fread(kept, 1, kKeptSize, input);
    std::memset(kept + got, 0, kKeptSize - got);
    std::fwrite(kept, 1, kKeptSize, output);
    offset += kKeptSize;
  }
}

} // namespace

int StripSectors(const char* input_path, const char* output_path, std::FILE* out, std::FILE* err) {
  const BufferedStream input(OpenRawInput(input_path), kInputBufferSize);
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
  const BufferedStream output(std::fopen(output_path, "wb+"), kOutputBufferSize);
  if (!output.get()) {
    std::fprintf(err, "fopen(%s,wb+) failed\n", output_path);
    return 1;
  }
  const std::int64_t count = SectorCount(input.get());
  const std::int64_t start = FirstSectorStart(input.get(), out);
  CopyKeptParts(input.get(), output.get(), start, count);
  std::fputs("done\n", out);
  return 0;
}

int RunSectrim(int count, const char* const* args, std::FILE* keys, std::FILE* out, std::FILE* err) {
  if (count != 2) return ShowUsage(keys, out);
  return StripSectors(args[0], args[1], out, err);
}

} // namespace vellisk
