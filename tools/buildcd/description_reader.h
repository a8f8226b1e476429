// Reads a disc description (disc.cti and what it includes) into a DiscDescription.
#pragma once
#include "tools/buildcd/description.h"

#include <string>

namespace vellisk::buildcd {

// Throws DescriptionError naming the file and line of the first fault.
DiscDescription ReadDescription(const std::string& path);

} // namespace vellisk::buildcd
