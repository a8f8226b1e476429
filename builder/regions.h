// The region table as the disc build reads it: the system-area file of disc.ctl and the region
// option of buildcd. The table itself is discrules/regions.h, which ripcd and buildcd read too.
#pragma once
#include "discrules/regions.h"

namespace vellisk {

using discrules::RegionOf;
using discrules::RegionRow;

} // namespace vellisk
