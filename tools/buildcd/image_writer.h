// Builds disc.img from a description: reads it, lays the volume out, writes the header and every
// sector of the data track with its codes, then the frames of the audio tracks.
#pragma once
#include "tools/cdxa/image_file.h"

#include <ctime>
#include <functional>
#include <string>

namespace vellisk::buildcd {

struct ImageSettings {
  unsigned encoders = 1; // threads that compute sector codes; the image is the same for any count
  std::tm recordedUtc{}; // the time written into the descriptors and directory records
  cdxa::Region region = cdxa::Region::Japan;
  // Hears of every file looked at and every batch of sectors; the caller decides what to print.
  std::function<void(const char* phase, uint32_t done, uint32_t total)> progress;
  std::function<void(const std::string& warning)> warning; // "FILE:LINE: warning: ..."
};

// Writes the image to `imagePath` (the caller's temporary file). Throws DescriptionError for faults
// of the description or its sources and std::runtime_error for a failed write; the file is then
// removed.
cdxa::ImageFacts BuildImage(const std::string& descriptionPath, const std::string& imagePath,
                            const ImageSettings& settings);

} // namespace vellisk::buildcd
