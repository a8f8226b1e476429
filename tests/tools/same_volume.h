// Whether a rebuilt image holds the volume of the image it was taken from.
#pragma once
#include "tests/tools/disc_reader.h"

namespace vellisk::testing {

// Every file and directory of `original` in `rebuilt` at its sector, with its length and XA
// attributes, each file's raw sectors (codes and sub-headers included) the same, no entry more,
// and the same system area.
void ExpectSameVolume(const RawDisc& original, const RawDisc& rebuilt);

} // namespace vellisk::testing
