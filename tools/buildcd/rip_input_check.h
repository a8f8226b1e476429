// A rip's folder holds keep.txt and, for a disc with audio tracks, tracks.cti (cdxa/rip_inputs.h);
// a description that takes them in nowhere would build another disc without a word.
#pragma once
#include "tools/buildcd/description.h"

#include <string>

namespace vellisk::buildcd {

// std::runtime_error naming `descriptionPath`, the file of the current directory that it does
// not take in, and the line that would.
void RefuseUntakenRipInputs(const DiscDescription& disc, const std::string& descriptionPath);

} // namespace vellisk::buildcd
