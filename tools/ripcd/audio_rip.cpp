/*
 * Writes each audio track of a cue sheet to a WAV file and builds, in step with it, the text of
 * the track blocks and a summary line per track. RipAudioTracks drives the work: WriteWav puts a
 * header before the frames that CopyFrames streams from the track's file, and Silent decides
 * whether a pregap needs a file of its own. Failures to open, read or write surface as RipError,
 * which ends the rip at that track and leaves the files already written in the folder.
 */
#include "tools/ripcd/audio_rip.h"

#include "tools/cdxa/iso9660_records.h"
#include "tools/cdxa/sector_format.h"
#include "tools/ripcd/rip_error.h"
#include "tools/system/tool_system.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

namespace vellisk::ripcd {

namespace {

constexpr uint64_t kFrame = cdxa::kRawSectorSize;
constexpr size_t kBlockFrames = 256;

// Pads to two digits, so track 2 gives "02" and TRACK02.WAV.
std::string TwoDigits(int number) {
  char text[8];
  std::snprintf(text, sizeof(text), "%02d", number);
  return text;
}

// Copies `frames` frames of `source` from `at` into `out` (after its header); `zeros` frames of
// silence first. Returns true when every byte read was zero.
bool CopyFrames(const CueAudioTrack& track, uint64_t at, uint32_t frames, uint32_t zeros,
                std::FILE* out, const std::string& target, const std::function<void(uint32_t)>& done) {
  // The block starts as zeros and serves as the silence, so the silent frames must be written
  // before the first read overwrites it.
  std::vector<uint8_t> block(kBlockFrames * kFrame, 0);
  bool silent = true;
  for (uint32_t left = zeros; left > 0;) {
    const uint32_t count = std::min<uint32_t>(left, kBlockFrames);
    if (std::fwrite(block.data(), kFrame, count, out) != count)
      throw RipError("cannot write " + target);
    left -= count;
  }
  // With no frames to copy, the track's file is not even opened.
  if (frames == 0) return silent;
  toolsystem::DataFileFault fault;
  toolsystem::FileHandle in(toolsystem::OpenDataFile(track.file, fault));
  // fseek takes a long, which is 32 bits on Windows, so an offset past 0x7FFFFFFF is refused
  // before the cast could cut it.
  if (!in || at > 0x7FFFFFFF || std::fseek(in.get(), long(at), SEEK_SET) != 0)
    throw RipError("cannot read " + track.shown);
  for (uint32_t left = frames; left > 0;) {
    const uint32_t count = std::min<uint32_t>(left, kBlockFrames);
    if (std::fread(block.data(), kFrame, count, in.get()) != count)
      throw RipError("cannot read " + track.shown + ": it ends inside track " +
                     std::to_string(track.number));
    // Swaps the two bytes of each 16-bit sample: 12 34 becomes 34 12. Blocks are whole frames of
    // an even length, so no sample is split between two reads.
    if (track.bigEndian)
      for (size_t i = 0; i + 1 < size_t(count) * kFrame; i += 2) std::swap(block[i], block[i + 1]);
    // Tested after the swap, which cannot change whether all bytes are zero. Once a sound byte is
    // seen, later blocks are no longer scanned.
    silent = silent && std::all_of(block.begin(), block.begin() + std::ptrdiff_t(count * kFrame),
                                   [](uint8_t b) { return b == 0; });
    if (std::fwrite(block.data(), kFrame, count, out) != count)
      throw RipError("cannot write " + target);
    left -= count;
    // Only frames read from the file are reported; the leading silence is not.
    done(count);
  }
  return silent;
}

void WriteWav(const std::string& path, const CueAudioTrack& track, uint64_t at, uint32_t frames,
              uint32_t zeros, const std::function<void(uint32_t)>& done) {
  toolsystem::FileHandle out(toolsystem::CreateOutputFile(path));
  if (!out) throw RipError("cannot create " + path);
  // The header goes out first, so its length must already count the silence as well as the frames
  // that CopyFrames will write.
  const std::vector<uint8_t> header = WavHeader(uint32_t((uint64_t(frames) + zeros) * kFrame));
  if (std::fwrite(header.data(), 1, header.size(), out.get()) != header.size())
    throw RipError("cannot write " + path);
  CopyFrames(track, at, frames, zeros, out.get(), path, done);
  // Buffered bytes may reach the disk only at closing, so a full disk can show up here first.
  if (!out.Close()) throw RipError("cannot write " + path);
}

// True when the frames hold nothing but zeros.
bool Silent(const CueAudioTrack& track, uint64_t at, uint32_t frames) {
  if (frames == 0) return true;
  toolsystem::DataFileFault fault;
  toolsystem::FileHandle in(toolsystem::OpenDataFile(track.file, fault));
  // The whole stretch is read in one go, so memory grows with the length of the pregap.
  std::vector<uint8_t> block(size_t(frames) * kFrame);
  if (!in || at > 0x7FFFFFFF || std::fseek(in.get(), long(at), SEEK_SET) != 0 ||
      std::fread(block.data(), 1, block.size(), in.get()) != block.size())
    throw RipError("cannot read " + track.shown + " at track " + std::to_string(track.number) +
                   "'s pregap");
  return std::all_of(block.begin(), block.end(), [](uint8_t b) { return b == 0; });
}

} // namespace

std::vector<uint8_t> WavHeader(uint32_t bytes) {
  std::vector<uint8_t> header(44, 0);
  uint8_t* at = header.data();
  std::memcpy(at, "RIFF", 4);
  // The RIFF length leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
  cdxa::PutLittle32(at + 4, 36 + bytes);
  std::memcpy(at + 8, "WAVEfmt ", 8);
  cdxa::PutLittle32(at + 16, 16);
  // This and the other single-byte fields are the low halves of 16-bit values; the high bytes are
  // already zero.
  at[20] = 1; // PCM
  at[22] = 2; // channels
  cdxa::PutLittle32(at + 24, 44100);
  // Bytes a second: 44100 sample frames of 4 bytes, 176400.
  cdxa::PutLittle32(at + 28, 44100 * 4);
  at[32] = 4;  // bytes a sample frame
  at[34] = 16; // bits a sample
  std::memcpy(at + 36, "data", 4);
  cdxa::PutLittle32(at + 40, bytes);
  return header;
}

AudioRip RipAudioTracks(const std::vector<CueAudioTrack>& tracks,
                        const std::vector<DaRecord>& records, const std::string& folder,
                        const std::string& listed,
                        const std::function<void(uint64_t done, uint64_t total)>& progress) {
  AudioRip rip;
  // A disc without audio tracks gets no folder and an empty text.
  if (tracks.empty()) return rip;
  std::error_code failed;
  std::filesystem::create_directories(folder, failed);
  if (failed) throw RipError("cannot create the folder " + folder + ": " + failed.message());
  uint64_t total = 0, done = 0;
  // The total counts the tracks' own frames and no pregaps, so `done` ends equal to it.
  for (const CueAudioTrack& track : tracks) total += track.frames;
  const auto count = [&](uint32_t frames) {
    done += frames;
    if (progress) progress(done, total);
  };
  rip.tracksText = "; The audio tracks of the ripped disc, written by ripcd: disc.cti takes them in "
                   "after the data track.\r\n";
  for (const CueAudioTrack& track : tracks) {
    const std::string number = TwoDigits(track.number);
    const std::string name = "TRACK" + number + ".WAV";
    WriteWav(folder + "/" + name, track, track.startAt, track.frames, 0, count);
    // Silence that the cue sheet asks for and frames stored in the file add up to one pregap: 100
    // and 50 give "Pregap 150".
    const uint32_t pregap = track.silentPregapFrames + track.pregapFrames;
    // Only the stored part can hold sound, so only that part is read.
    const bool soundInPregap = !Silent(track, track.pregapAt, track.pregapFrames);
    rip.tracksText += "Track AUDIO\r\n";
    if (pregap > 0) rip.tracksText += "\tPregap " + std::to_string(pregap) + "\r\n";
    std::string said = "track " + std::to_string(track.number) + ": " + listed + "\\" + name +
                       ", " + std::to_string(track.frames) + " frames";
    if (track.bigEndian)
      said += " (its MOTOROLA file's samples, high byte first, written low byte first as a WAV "
              "holds them)";
    if (soundInPregap) {
      const std::string pregapName = "PREGAP" + number + ".WAV";
      // The pregap's file gets the silent frames first and the stored ones after them, matching
      // the length in the Pregap line. Its frames go to an empty callback, since counting them
      // would push `done` past `total`.
      WriteWav(folder + "/" + pregapName, track, track.pregapAt, track.pregapFrames,
               track.silentPregapFrames, [](uint32_t) {});
      rip.tracksText += "\tPregapSource " + listed + "\\" + pregapName + "\r\n";
      said += ", its pregap of " + std::to_string(pregap) + " frames holds sound: kept as " +
              listed + "\\" + pregapName;
    } else if (pregap > 0) {
      said += ", pregap " + std::to_string(pregap);
    }
    rip.tracksText += "\tSource " + listed + "\\" + name + "\r\n";
    if (track.postgapFrames > 0) {
      rip.tracksText += "\tPostGap " + std::to_string(track.postgapFrames) + "\r\n";
      said += ", postgap " + std::to_string(track.postgapFrames);
    }
    // Several records may point at the same track; each adds its own line to the block.
    for (const DaRecord& record : records) {
      if (record.track != track.number) continue;
      rip.tracksText += "\tRecord " + record.path + "\r\n";
      said += ", the DA record " + record.path + " points at it and follows it";
      // The record's length counts 2048 bytes for each frame, not the frame's raw size: 1000
      // frames give 2048000.
      const uint32_t rebuilt = track.frames * uint32_t(cdxa::kLogicalBlockSize);
      if (record.size != rebuilt)
        said += " (its length " + std::to_string(record.size) + " becomes the track's " +
                std::to_string(rebuilt) + ")";
    }
    rip.tracksText += "EndTrack\r\n";
    rip.written.push_back(said);
  }
  return rip;
}

} // namespace vellisk::ripcd
