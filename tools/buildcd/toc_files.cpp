#include "tools/buildcd/toc_files.h"

#include "tools/cdxa/sector_format.h"
#include "tools/system/tool_system.h"

#include <cstdio>

namespace vellisk::buildcd {

namespace {

std::string TimeText(uint32_t sectors) {
  const cdxa::DiscTime time = cdxa::TimeOfSectors(sectors);
  char text[16];
  std::snprintf(text, sizeof(text), "%02u:%02u:%02u", time.minute, time.second, time.frame);
  return text;
}

bool WriteText(const std::string& path, const std::string& text) {
  return toolsystem::WriteWholeFile(path, text) == toolsystem::FileWrite::Done;
}

} // namespace

// Times are absolute disc times: the track begins after its pause.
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
  text += "LEADOUT START " + TimeText(start + facts.sectorCount) + " LENGTH " +
          TimeText(facts.leadOutSectors) + "\r\n";
  text += std::string("REGION ") + cdxa::RegionOption(facts.region) + "\r\n";
  return text;
}

// The lead-in's points: A0 the first track and the disc type (0x20, CD-ROM XA), A1 the last
// track, A2 the lead-out's start, then the start of each track; control 4 marks data tracks.
std::string LeadInTocText(const cdxa::ImageFacts& facts) {
  std::string text = "; lead-in table of contents of disc.img, written by buildcd\r\n";
  text += "POINT A0 CONTROL 4 FIRST 01 DISCTYPE 20\r\n";
  text += "POINT A1 CONTROL 4 LAST 01\r\n";
  text += "POINT A2 CONTROL 4 START " + TimeText(facts.pauseSectors + facts.sectorCount) + "\r\n";
  text += "POINT 01 CONTROL 4 START " + TimeText(facts.pauseSectors) + "\r\n";
  return text;
}

bool WriteTocFiles(const cdxa::ImageFacts& facts, const std::string& trackSheetPath,
                   const std::string& leadInPath) {
  return WriteText(trackSheetPath, TrackSheetText(facts)) &&
         WriteText(leadInPath, LeadInTocText(facts));
}

} // namespace vellisk::buildcd
