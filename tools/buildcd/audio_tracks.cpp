/*
 * Works in two passes that open the sources separately. PlanAudioTracks finds where each source's
 * frames lie in its file (Locate), rounds them up to whole sectors (FramesOf) and returns a list
 * of paths, offsets and sector counts. AudioSectors sums that list, and WriteAudioTracks reads the
 * files again from it and hands the bytes to the caller's `write` in disc order. No file stays
 * open between the passes, so a source that has become shorter is noticed only while writing.
 */
#include "tools/buildcd/audio_tracks.h"

#include "tools/buildcd/source_files.h"
#include "tools/cdxa/iso9660_records.h"
#include "tools/cdxa/sector_format.h"
#include "tools/system/tool_system.h"

#include <algorithm>
#include <cstring>

namespace vellisk::buildcd {

namespace {

// Bounds the memory a copy takes: a track passes through one buffer of this size, however long it
// is.
constexpr size_t kCopyBlock = 1 << 20;

unsigned Little16(const uint8_t* at) { return unsigned(at[0]) | unsigned(at[1]) << 8; }

// Measures by seeking to the end and then rewinds, because Locate reads the first bytes straight
// after. The limit is worked out in 64 bits, and a negative ftell, its sign of failure, is refused
// with the same message.
uint64_t FileSize(std::FILE* file, const std::string& path, const Origin& origin) {
  if (std::fseek(file, 0, SEEK_END) != 0)
    throw DescriptionError(origin, "cannot read \"" + path + "\"");
  const long size = std::ftell(file);
  if (size < 0 || uint64_t(size) > uint64_t(cdxa::kMaxSectors) * kFrameBytes)
    throw DescriptionError(origin, "\"" + path + "\" is larger than a disc holds");
  std::fseek(file, 0, SEEK_SET);
  return uint64_t(size);
}

// The frames of a source: a WAV's data chunk, or the whole of a raw file.
AudioBytes Locate(const std::string& path, const Origin& origin) {
  toolsystem::FileHandle file(OpenSource(path, origin));
  AudioBytes found{path, origin, 0, FileSize(file.get(), path, origin)};
  uint8_t riff[12] = {};
  // A file shorter than 12 bytes cannot hold the header and counts as raw as well. `found` already
  // spans the whole file from offset 0, so it is returned as it stands.
  if (std::fread(riff, 1, sizeof(riff), file.get()) != sizeof(riff) ||
      std::memcmp(riff, "RIFF", 4) != 0)
    return found; // raw frames
  const auto refuse = [&](const std::string& what) -> DescriptionError {
    return DescriptionError(origin, "\"" + path + "\" " + what);
  };
  if (std::memcmp(riff + 8, "WAVE", 4) != 0) throw refuse("is a RIFF file but no WAV file");
  bool haveFormat = false;
  uint64_t at = sizeof(riff);
  // Walks the chunks: `at` is the offset of the next chunk header. Each pass seeks to it from the
  // start of the file, so what the format branch has read does not matter. The walk ends at the
  // data chunk or when no full header can be read.
  for (;;) {
    uint8_t head[8];
    if (std::fseek(file.get(), long(at), SEEK_SET) != 0 ||
        std::fread(head, 1, sizeof(head), file.get()) != sizeof(head))
      throw refuse("holds no data chunk: a WAV file's frames are in its \"data\" chunk");
    // Held in 64 bits so that `at + size` cannot wrap, even for the largest 32-bit chunk size.
    const uint64_t size = cdxa::GetLittle32(head + 4);
    at += sizeof(head);
    if (std::memcmp(head, "fmt ", 4) == 0) {
      // Only the first 16 bytes are needed; a longer format chunk is accepted and its remainder
      // skipped by the step at the end of the loop.
      uint8_t format[16];
      if (size < sizeof(format) || std::fread(format, 1, sizeof(format), file.get()) != sizeof(format))
        throw refuse("has a format chunk that is cut short");
      const unsigned tag = Little16(format);
      const unsigned channels = Little16(format + 2);
      const uint32_t rate = cdxa::GetLittle32(format + 4);
      const unsigned bits = Little16(format + 14);
      if (tag != 1 || channels != 2 || rate != 44100 || bits != 16)
        throw refuse("is " + std::to_string(bits) + "-bit, " + std::to_string(channels) +
                     " channel(s), " + std::to_string(rate) + " Hz" +
                     (tag == 1 ? "" : ", not plain PCM") +
                     ": an audio track is PCM, 16-bit, 2 channels, 44100 Hz");
      haveFormat = true;
    } else if (std::memcmp(head, "data", 4) == 0) {
      if (!haveFormat) throw refuse("has its data chunk before its format chunk");
      // The 8 header bytes before `at` were read, so the subtraction in the message stays at zero
      // or above. A chunk at 44 that gives 1000 bytes in a file of 844 is reported as holding 800.
      if (at + size > found.bytes)
        throw refuse("is cut short: its data chunk gives " + std::to_string(size) +
                     " bytes, the file holds " + std::to_string(found.bytes - at));
      found.offset = at;
      // Until here `bytes` was the size of the file; from here on it is the size of the data
      // chunk, so the check above has to come first.
      found.bytes = size;
      return found;
    }
    // RIFF pads a chunk of odd size with one byte that its size leaves out: contents of 7 bytes at
    // 44 put the next header at 52.
    at += size + (size & 1);
  }
}

// Rounds up to whole frames: 5000 bytes make (5000 + 2351) / 2352 = 3 frames, with 7056 - 5000 =
// 2056 bytes of silence. Zero bytes make zero frames and no warning. The DescriptionError in the
// warning is not thrown; it only builds the "FILE:LINE: " text.
uint32_t FramesOf(const AudioBytes& bytes, const char* what, std::vector<std::string>& warnings) {
  const uint64_t frames = (bytes.bytes + kFrameBytes - 1) / kFrameBytes;
  if (frames > cdxa::kMaxSectors)
    throw DescriptionError(bytes.origin, "\"" + bytes.path + "\" is longer than a disc holds");
  if (bytes.bytes % kFrameBytes != 0)
    warnings.push_back(DescriptionError(bytes.origin,
                                        std::string("warning: ") + what + " \"" + bytes.path +
                                            "\" holds " + std::to_string(bytes.bytes) +
                                            " bytes of frames, not whole 2352-byte frames: "
                                            "padded with " +
                                            std::to_string(frames * kFrameBytes - bytes.bytes) +
                                            " bytes of silence")
                           .what());
  return uint32_t(frames);
}

// Writes exactly `sectors` frames: the source's bytes first, zeros for what is left. An empty path
// opens no file and gives silence alone. `bytes` must fit in `sectors`, which PlanAudioTracks sees
// to, or its end would be left out.
void WriteBytes(const AudioBytes& bytes, uint64_t sectors,
                const std::function<void(const uint8_t*, size_t)>& write) {
  std::vector<uint8_t> block(kCopyBlock, 0);
  uint64_t left = sectors * kFrameBytes;
  uint64_t fromFile = bytes.path.empty() ? 0 : bytes.bytes;
  toolsystem::FileHandle file;
  if (fromFile > 0) {
    file = toolsystem::FileHandle(OpenSource(bytes.path, bytes.origin));
    if (std::fseek(file.get(), long(bytes.offset), SEEK_SET) != 0)
      throw DescriptionError(bytes.origin, "cannot read \"" + bytes.path + "\"");
  }
  while (left > 0) {
    const size_t size = size_t(std::min<uint64_t>(left, block.size()));
    const size_t read = size_t(std::min<uint64_t>(fromFile, size));
    if (read > 0 && std::fread(block.data(), 1, read, file.get()) != read)
      throw DescriptionError(bytes.origin,
                             "\"" + bytes.path + "\" ends before the length it had when measured");
    // The buffer still holds the previous pass's audio, so everything past the bytes just read
    // must be cleared. With 5000 bytes for 3 frames, bytes 5000 to 7055 become zero.
    std::fill(block.begin() + std::ptrdiff_t(read), block.begin() + std::ptrdiff_t(size), 0);
    write(block.data(), size);
    fromFile -= read;
    left -= size;
  }
}

} // namespace

std::vector<PlannedAudioTrack> PlanAudioTracks(const DiscDescription& disc,
                                               std::vector<std::string>& warnings) {
  std::vector<PlannedAudioTrack> planned;
  for (const AudioTrackDescription& description : disc.audioTracks) {
    PlannedAudioTrack track;
    track.frames = Locate(description.source, description.sourceOrigin);
    track.track.sectors = FramesOf(track.frames, "Source", warnings);
    // Reached by an empty file and by a WAV whose data chunk has size 0.
    if (track.track.sectors == 0)
      throw DescriptionError(description.sourceOrigin,
                             "\"" + description.source + "\" holds no frames");
    track.track.pregapSectors = description.pregapSectors;
    track.track.postgapSectors = description.postGapSectors;
    if (!description.pregapSource.empty()) {
      track.pregap = Locate(description.pregapSource, description.pregapSourceOrigin);
      // Compares rounded frames: for a Pregap of 150, 352800 bytes fit exactly and one byte more
      // counts as 151. Fewer frames are accepted, and WriteBytes fills the pregap up with silence
      // after them.
      if (FramesOf(track.pregap, "PregapSource", warnings) > description.pregapSectors)
        throw DescriptionError(description.pregapSourceOrigin,
                               "\"" + description.pregapSource + "\" holds more than the " +
                                   std::to_string(description.pregapSectors) +
                                   " frames of the Pregap");
    }
    planned.push_back(track);
  }
  return planned;
}

uint64_t AudioSectors(const std::vector<PlannedAudioTrack>& tracks) {
  uint64_t sectors = 0;
  for (const PlannedAudioTrack& track : tracks) sectors += track.track.total();
  return sectors;
}

void WriteAudioTracks(const std::vector<PlannedAudioTrack>& tracks,
                      const std::function<void(const uint8_t*, size_t)>& write,
                      const std::function<void(uint64_t done, uint64_t total)>& progress) {
  const uint64_t total = AudioSectors(tracks);
  uint64_t done = 0;
  const auto counted = [&](const uint8_t* bytes, size_t size) {
    write(bytes, size);
    done += size / kFrameBytes;
    if (progress) progress(done, total);
  };
  for (const PlannedAudioTrack& track : tracks) {
    WriteBytes(track.pregap, track.track.pregapSectors, counted);
    WriteBytes(track.frames, track.track.sectors, counted);
    // A default AudioBytes has an empty path, which WriteBytes takes as silence.
    WriteBytes(AudioBytes{}, track.track.postgapSectors, counted);
  }
}

} // namespace vellisk::buildcd
