/*
 * Builds discs with audio tracks for tests and takes such discs apart again. The writer joins a
 * data track and patterned audio frames into one file or several and notes each track's place in a
 * cue sheet; the reader follows that sheet back to each track's bytes. Both sides count in frames
 * of 2352 bytes and turn them into minutes, seconds and frames through a pair of helpers that must
 * stay each other's inverse. Output names are relative, so files land in the current directory.
 */
#include "tests/tools/audio_image.h"

#include "tests/harness/temp_folder.h"
#include "tests/tools/disc_fixture.h"
#include "tests/tools/game_build.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace vellisk::testing {

namespace {

constexpr size_t kFrame = 2352;

// There are 75 frames to a second and 4500 to a minute: 4725 gives 01:03:00. The time counts from
// the start of the file, without the two seconds that disc addresses begin with.
std::string Time(uint32_t frames) {
  char text[16];
  std::snprintf(text, sizeof(text), "%02u:%02u:%02u", frames / 4500, frames / 75 % 60,
                frames % 75);
  return text;
}

// Fields that cannot be read stay 0.
uint32_t FramesOf(const std::string& time) {
  unsigned m = 0, s = 0, f = 0;
  std::sscanf(time.c_str(), "%u:%u:%u", &m, &s, &f);
  return (m * 60 + s) * 75 + f;
}

// Writes the low byte first whatever the host's own order: 2352, or 0x930, becomes 30 09 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

void Put16(std::vector<uint8_t>& out, unsigned value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  // The stream is a temporary, so the file is flushed and closed when the statement ends and can
  // be read back at once.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Takes all between the first and the last quote, because names such as "x (Track 02).bin" contain
// spaces. The line must have both quotes.
std::string Quoted(const std::string& line) {
  const size_t open = line.find('"');
  const size_t close = line.rfind('"');
  return line.substr(open + 1, close - open - 1);
}

} // namespace

std::vector<uint8_t> BuildGameDataTrack(const TempFolder& dir) {
  dir.Write("game\\disc\\SYSTEM.CNF", "BOOT = cdrom:\\GAME.EXE;1\r\n");
  dir.Write("game\\disc\\GAME.EXE", Pattern(9000, 1));
  dir.Write("game\\LICENSE\\LICENSEJ.DAT", std::vector<uint8_t>(32768));
  // BuildGame reports success by an empty result; anything else ends here with no bytes.
  if (!BuildGame(dir.path() / "game", dir.AppPath() + "\\game", 0).empty()) return {};
  return ReadBytes("game/disc.bin");
}

std::vector<uint8_t> AudioFrames(uint32_t frames, unsigned seed) {
  return Pattern(size_t(frames) * kFrame, seed);
}

std::vector<uint8_t> WavFile(const std::vector<uint8_t>& data, unsigned bits, unsigned channels,
                             uint32_t rate) {
  std::vector<uint8_t> wav = {'R', 'I', 'F', 'F'};
  // The size field leaves out itself and the RIFF tag: 4 bytes of WAVE, 8 + 16 of the fmt chunk
  // and 8 of the data chunk's head make 36.
  Put32(wav, uint32_t(36 + data.size()));
  for (char c : std::string("WAVEfmt ")) wav.push_back(uint8_t(c));
  Put32(wav, 16);
  Put16(wav, 1);
  Put16(wav, channels);
  Put32(wav, rate);
  // Bytes per second, then bytes per sample frame: with the default arguments 44100 × 2 × 16 / 8 =
  // 176400, and 4.
  Put32(wav, rate * channels * bits / 8);
  Put16(wav, channels * bits / 8);
  Put16(wav, bits);
  for (char c : std::string("data")) wav.push_back(uint8_t(c));
  Put32(wav, uint32_t(data.size()));
  wav.insert(wav.end(), data.begin(), data.end());
  return wav;
}

std::string WriteAudioDisc(const std::string& name, const std::vector<uint8_t>& dataTrack,
                           const std::vector<AudioTrackShape>& tracks, bool perTrack) {
  std::string cue;
  std::vector<uint8_t> one = dataTrack;
  const std::string dataFile = perTrack ? name + " (Track 01).bin" : name + ".bin";
  cue += "FILE \"" + dataFile + "\" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n";
  if (perTrack) Save(dataFile, dataTrack);
  for (size_t i = 0; i < tracks.size(); ++i) {
    char number[8];
    // The data track is number 1, so the first audio track is number 2.
    std::snprintf(number, sizeof(number), "%02u", unsigned(i + 2));
    std::vector<uint8_t> bytes(size_t(tracks[i].pregapFrames) * kFrame, 0);
    const auto frames = AudioFrames(tracks[i].frames, tracks[i].seed);
    bytes.insert(bytes.end(), frames.begin(), frames.end());
    // In a single file the track starts where the bytes gathered so far end, so this must be taken
    // before its own are appended, and the data track must be whole frames. After 1000 data frames
    // a pregap of 150 gives INDEX 00 at 00:13:25 and INDEX 01 at 00:15:25; in a file of its own
    // the track has 00:00:00 and 00:02:00.
    const uint32_t at = perTrack ? 0 : uint32_t(one.size() / kFrame);
    if (perTrack) {
      const std::string file = name + " (Track " + number + ").bin";
      Save(file, bytes);
      cue += "FILE \"" + file + "\" BINARY\r\n";
    }
    cue += std::string("  TRACK ") + number + " AUDIO\r\n";
    if (tracks[i].pregapFrames > 0) cue += "    INDEX 00 " + Time(at) + "\r\n";
    cue += "    INDEX 01 " + Time(at + tracks[i].pregapFrames) + "\r\n";
    if (!perTrack) one.insert(one.end(), bytes.begin(), bytes.end());
  }
  if (!perTrack) Save(name + ".bin", one);
  std::ofstream(name + ".cue", std::ios::binary) << cue;
  return name + ".cue";
}

std::vector<ImageTrack> ReadAudioDisc(const std::string& cuePath) {
  const size_t slash = cuePath.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? "" : cuePath.substr(0, slash + 1);
  // A track as the sheet places it, in frames from the start of its file. Its bytes can be cut out
  // only when the whole sheet is read, because its end may depend on the next track.
  struct Placed {
    ImageTrack track;
    std::string file;
    uint32_t first = 0, start = 0;
    bool index00 = false;
  };
  std::vector<Placed> placed;
  std::string file;
  std::istringstream lines(ReadText(cuePath));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string keyword, a, b;
    // Reading by words also drops the carriage return at the line's end, which would otherwise
    // make the comparison with AUDIO fail.
    words >> keyword >> a >> b;
    if (keyword == "FILE") {
      // Stays in force for every TRACK line up to the next FILE line.
      file = Quoted(line);
    } else if (keyword == "TRACK") {
      Placed track;
      track.track.number = std::stoi(a);
      track.track.audio = b == "AUDIO";
      track.file = file;
      placed.push_back(track);
    } else if (keyword == "INDEX") {
      // An index belongs to the last TRACK line read, so one must have come before it.
      const uint32_t frames = FramesOf(b);
      if (a == "00") {
        placed.back().first = frames;
        placed.back().index00 = true;
      } else if (a == "01") {
        placed.back().start = frames;
      }
    }
  }
  // A track without INDEX 00 begins at its INDEX 01.
  for (Placed& track : placed)
    if (!track.index00) track.first = track.start;
  std::vector<ImageTrack> tracks;
  for (size_t i = 0; i < placed.size(); ++i) {
    Placed& track = placed[i];
    const std::vector<uint8_t> bytes = ReadBytes(folder + track.file);
    // A track ends where the next one in the same file begins, pregap included, and otherwise at
    // the end of the file. This looks ahead at the next track's first frame, which is why the loop
    // above settles that for all tracks beforehand.
    const bool sameFileNext = i + 1 < placed.size() && placed[i + 1].file == track.file;
    const size_t end = sameFileNext ? size_t(placed[i + 1].first) * kFrame : bytes.size();
    track.track.pregapFrames = track.start - track.first;
    track.track.bytes.assign(bytes.begin() + std::ptrdiff_t(size_t(track.first) * kFrame),
                             bytes.begin() + std::ptrdiff_t(end));
    tracks.push_back(track.track);
  }
  return tracks;
}

} // namespace vellisk::testing
