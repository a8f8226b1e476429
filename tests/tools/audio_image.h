// Discs with audio tracks made by the test itself: a data track followed by CD-DA tracks, written
// as a cue sheet with one file for every track or one file per track, and such a cue sheet read
// back track by track with nothing of ripcd's or stripiso's code.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vellisk::testing {

class TempFolder;

// The data track of a small game (SYSTEM.CNF and GAME.EXE) built in `dir`'s folder "game", as
// Vellisk builds it; empty when the build failed.
std::vector<uint8_t> BuildGameDataTrack(const TempFolder& dir);

struct AudioTrackShape {
  uint32_t pregapFrames = 0; // INDEX 00 to INDEX 01, in the file
  uint32_t frames = 0;       // INDEX 01 to the track's end
  unsigned seed = 0;         // of its samples; the pregap is silence
};

// Every track's bytes from its INDEX 00 (or INDEX 01 without one) to its end, and its pregap.
struct ImageTrack {
  int number = 0;
  bool audio = false;
  uint32_t pregapFrames = 0;
  std::vector<uint8_t> bytes;
};

// The samples of an audio track: 2352-byte frames of a seeded pattern.
std::vector<uint8_t> AudioFrames(uint32_t frames, unsigned seed);

// A WAV file (PCM, 16-bit, 2 channels, 44,100 Hz) around `data`, written from the format's
// definition.
std::vector<uint8_t> WavFile(const std::vector<uint8_t>& data, unsigned bits = 16,
                             unsigned channels = 2, uint32_t rate = 44100);

// Writes NAME.cue with NAME.bin, or one "NAME (Track nn).bin" per track, into the current
// directory; returns the cue sheet's name.
std::string WriteAudioDisc(const std::string& name, const std::vector<uint8_t>& dataTrack,
                           const std::vector<AudioTrackShape>& tracks, bool perTrack);

// Reads a cue sheet of FILE, TRACK and INDEX lines and the files it names (beside it).
std::vector<ImageTrack> ReadAudioDisc(const std::string& cuePath);

} // namespace vellisk::testing
