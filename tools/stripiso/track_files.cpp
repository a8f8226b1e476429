/*
 * Works out where each track lies in the run of sectors and writes that layout as cue sheet text.
 * TrackSpans is the base of both sheets: the data track starts at sector 0 and each audio track
 * where the one before it ends. Both sheet functions send the spans through TrackLines, giving it
 * a different sector for the times to count from: 0 for the shared file, the track's own first
 * sector for a file per track.
 */
#include "tools/stripiso/track_files.h"

#include "tools/cdxa/sector_format.h"

#include <cstdio>

namespace vellisk::stripiso {

namespace {

std::string CueTime(uint64_t sectors) {
  const cdxa::DiscTime time = cdxa::TimeOfSectors(uint32_t(sectors));
  char text[16];
  std::snprintf(text, sizeof(text), "%02u:%02u:%02u", time.minute, time.second, time.frame);
  return text;
}

// With `fileStart` 0, a span at sector 1000 with a pregap of 150 gets INDEX 00 at 1000 and INDEX
// 01 at 1150; in a file of its own these become 0 and 150.
std::string TrackLines(const TrackSpan& span, uint64_t fileStart) {
  char number[8];
  std::snprintf(number, sizeof(number), "%02d", span.number);
  std::string text = std::string("  TRACK ") + number + (span.audio ? " AUDIO" : " MODE2/2352") +
                     "\r\n";
  const uint64_t at = span.firstSector - fileStart;
  if (span.pregapSectors > 0) text += "    INDEX 00 " + CueTime(at) + "\r\n";
  text += "    INDEX 01 " + CueTime(at + span.pregapSectors) + "\r\n";
  return text;
}

std::string CatalogLine(const cdxa::ImageFacts& facts) {
  return facts.catalog.empty() ? std::string() : "CATALOG " + facts.catalog + "\r\n";
}

} // namespace

std::vector<TrackSpan> TrackSpans(const cdxa::ImageFacts& facts) {
  std::vector<TrackSpan> spans;
  spans.push_back({1, 0, facts.sectorCount, 0, false});
  uint64_t at = facts.sectorCount;
  for (const cdxa::ImageTrack& track : facts.audioTracks) {
    // The data track is in the list already, so the first audio track gets number 2.
    spans.push_back({int(spans.size() + 1), at, track.total(), track.pregapSectors, true});
    at += track.total();
  }
  return spans;
}

std::string TrackFileName(const std::string& output, int number, int trackCount) {
  const size_t separator = output.find_last_of("/\\");
  const size_t name = separator == std::string::npos ? 0 : separator + 1;
  const size_t dot = output.find_last_of('.');
  // The dot has to lie past the first character of the file's name: "out.d/disc" and ".bin" count
  // as having no extension, and the track goes at their end.
  const bool extension = dot != std::string::npos && dot > name;
  char track[16];
  // Dumps count their tracks as "(Track 1)" ... "(Track 9)" on a disc of fewer than ten tracks and
  // with two digits from ten on: a patch or a checker looks for the files by those names.
  std::snprintf(track, sizeof(track), trackCount < 10 ? " (Track %d)" : " (Track %02d)", number);
  return (extension ? output.substr(0, dot) : output) + track +
         (extension ? output.substr(dot) : std::string());
}

std::string CueSheetText(const cdxa::ImageFacts& facts, const std::string& binaryName) {
  std::string text = CatalogLine(facts) + "FILE \"" + binaryName + "\" BINARY\r\n";
  for (const TrackSpan& span : TrackSpans(facts)) text += TrackLines(span, 0);
  return text;
}

std::string PerTrackCueSheetText(const cdxa::ImageFacts& facts,
                                 const std::vector<std::string>& names) {
  std::string text = CatalogLine(facts);
  const std::vector<TrackSpan> spans = TrackSpans(facts);
  for (size_t i = 0; i < spans.size() && i < names.size(); ++i)
    text += "FILE \"" + names[i] + "\" BINARY\r\n" + TrackLines(spans[i], spans[i].firstSector);
  return text;
}

} // namespace vellisk::stripiso
