// Moves sectors from the filler through the encoders to the writer. Batches are filled and
// written in order on their own threads while encoders work on whole batches; since a sector's
// codes depend on nothing but its own bytes, the output is the same for any number of encoders.
#pragma once
#include "tools/cdxa/built_sectors.h"
#include "tools/system/page_buffer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vellisk::buildcd {

using cdxa::SectorCode;

struct SectorBatch {
  // capacity * 2352 bytes, from the start of a page: a batch of a multiple of 256 sectors starts
  // on a page of the image too, and the system's copy into its cache runs at full speed
  toolsystem::PageBuffer raw;
  std::vector<SectorCode> codes; // capacity
  size_t count = 0;              // sectors filled
};

// Fills a batch (its count starts at 0, its capacity is codes.size()); false when there was
// nothing left to fill. Errors are thrown and end the pipeline.
using FillBatch = std::function<bool(SectorBatch&)>;
using WriteBytes = std::function<void(const uint8_t*, size_t)>;

void EncodeBatch(SectorBatch& batch);

// With `encoders` 0 or 1 everything runs on the calling thread.
void RunSectorPipeline(const FillBatch& fill, const WriteBytes& write, unsigned encoders,
                       size_t batchSectors);

} // namespace vellisk::buildcd
