/*
 * Writes the disc's table of contents as two texts, a track sheet and the points of the lead-in.
 * Both are derived from the same ImageFacts by walking a running sector over the data track and
 * then the audio tracks, so a change to how one text counts positions has to be made in the other
 * as well.
 */
#include "tools/buildcd/toc_files.h"

#include "tools/cdxa/sector_format.h"
#include "tools/system/tool_system.h"

#include <cstdio>

namespace vellisk::buildcd {

namespace {

// Serves for lengths and for absolute positions alike; the caller adds the pause where a position
// needs it.
std::string TimeText(uint32_t sectors) {
  const cdxa::DiscTime time = cdxa::TimeOfSectors(sectors);
  char text[16];
  std::snprintf(text, sizeof(text), "%02u:%02u:%02u", time.minute, time.second, time.frame);
  return text;
}

std::string TrackNumber(size_t number) {
  char text[8];
  std::snprintf(text, sizeof(text), "%02u", unsigned(number));
  return text;
}

bool WriteText(const std::string& path, const std::string& text) {
  return toolsystem::WriteWholeFile(path, text) == toolsystem::FileWrite::Done;
}

} // namespace

// Times are absolute disc times: the data track begins after its pause, each audio track's INDEX
// 01 after its pregap.
std::string TrackSheetText(const cdxa::ImageFacts& facts) {
  const uint32_t start = facts.pauseSectors;
  std::string text = "; track sheet of disc.img, written by buildcd\r\n";
  if (!facts.catalog.empty()) text += "CATALOG " + facts.catalog + "\r\n";
  text += "LEADIN LENGTH " + TimeText(facts.leadInSectors) + "\r\n";
  text += "TRACK 01 MODE2/2352 XA\r\n";
  text += "  PAUSE " + TimeText(facts.pauseSectors) + "\r\n";
  text += "  START " + TimeText(start) + "\r\n";
  text += "  LENGTH " + TimeText(facts.sectorCount) + " SECTORS " +
          std::to_string(facts.sectorCount) + "\r\n";
  text += "  VOLUME SECTORS " + std::to_string(facts.volumeSectors) + "\r\n";
  // The first sector after the data track, where the first audio pregap begins. With a pause of
  // 150, 1000 data sectors and a pregap of 150, the pregap starts at 1150 and the track itself at
  // 1300.
  uint32_t at = start + facts.sectorCount;
  for (size_t i = 0; i < facts.audioTracks.size(); ++i) {
    const cdxa::ImageTrack& track = facts.audioTracks[i];
    // The data track is 01, so audioTracks[0] is track 02.
    text += "TRACK " + TrackNumber(i + 2) + " AUDIO\r\n";
    text += "  PREGAP " + TimeText(track.pregapSectors) + " START " + TimeText(at) + "\r\n";
    text += "  START " + TimeText(at + track.pregapSectors) + "\r\n";
    text += "  LENGTH " + TimeText(track.sectors) + " SECTORS " + std::to_string(track.sectors) +
            "\r\n";
    text += "  POSTGAP " + TimeText(track.postgapSectors) + "\r\n";
    // Moves on to the next track's pregap; after the last track, or at once when there is no
    // audio, this is the start of the lead-out.
    at += track.total();
  }
  text += "LEADOUT START " + TimeText(at) + " LENGTH " + TimeText(facts.leadOutSectors) + "\r\n";
  text += std::string("REGION ") + cdxa::RegionOption(facts.region) + "\r\n";
  return text;
}

// The lead-in's points: A0 the first track and the disc type (0x20, CD-ROM XA), A1 the last
// track, A2 the lead-out's start, then the start (INDEX 01) of each track; control 4 marks data
// tracks, 0 audio tracks.
std::string LeadInTocText(const cdxa::ImageFacts& facts) {
  const std::string last = TrackNumber(facts.audioTracks.size() + 1);
  // Points A1 and A2 carry the control of the last track, which is the data track when the disc
  // has no audio.
  const char* lastControl = facts.audioTracks.empty() ? "4" : "0";
  std::string text = "; lead-in table of contents of disc.img, written by buildcd\r\n";
  text += "POINT A0 CONTROL 4 FIRST 01 DISCTYPE 20\r\n";
  text += std::string("POINT A1 CONTROL ") + lastControl + " LAST " + last + "\r\n";
  // The lead-out comes from fileSectors() here, while the track sheet adds up the tracks; the two
  // texts agree as long as fileSectors() equals the data sectors plus the total() of each audio
  // track.
  text += std::string("POINT A2 CONTROL ") + lastControl + " START " +
          TimeText(facts.pauseSectors + uint32_t(facts.fileSectors())) + "\r\n";
  text += "POINT 01 CONTROL 4 START " + TimeText(facts.pauseSectors) + "\r\n";
  uint32_t at = facts.pauseSectors + facts.sectorCount;
  for (size_t i = 0; i < facts.audioTracks.size(); ++i) {
    text += "POINT " + TrackNumber(i + 2) + " CONTROL 0 START " +
            TimeText(at + facts.audioTracks[i].pregapSectors) + "\r\n";
    at += facts.audioTracks[i].total();
  }
  return text;
}

bool WriteTocFiles(const cdxa::ImageFacts& facts, const std::string& trackSheetPath,
                   const std::string& leadInPath) {
  // When the track sheet fails, the lead-in text is not attempted.
  return WriteText(trackSheetPath, TrackSheetText(facts)) &&
         WriteText(leadInPath, LeadInTocText(facts));
}

} // namespace vellisk::buildcd
