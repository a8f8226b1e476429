// The two table-of-contents side files that buildcd leaves beside disc.img (the build script
// deletes them): QSHEET.TOC, the track sheet, and CDW900E.TOC, the lead-in's table of contents.
// Both are text of ours; nothing in Vellisk reads them.
#pragma once
#include "tools/cdxa/image_file.h"

#include <string>

namespace vellisk::buildcd {

std::string TrackSheetText(const cdxa::ImageFacts& facts);
std::string LeadInTocText(const cdxa::ImageFacts& facts);

constexpr const char* kTrackSheetName = "QSHEET.TOC";
constexpr const char* kLeadInTocName = "CDW900E.TOC";

// Writes both (to the caller's temporary files); false when one cannot be written.
bool WriteTocFiles(const cdxa::ImageFacts& facts, const std::string& trackSheetPath,
                   const std::string& leadInPath);

} // namespace vellisk::buildcd
