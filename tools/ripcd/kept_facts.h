// What a rip keeps beside its file list (cdxa/kept_volume.h): the descriptor, every directory
// record's own fields, and the runs of raw sectors that buildcd would not write as the image has
// them (sector_audit.h, kept_runs.h).
#pragma once
#include "tools/cdxa/kept_volume.h"
#include "tools/ripcd/disc_image.h"
#include "tools/ripcd/kept_runs.h"
#include "tools/ripcd/list_plan.h"
#include "tools/ripcd/volume_reader.h"

#include <string>
#include <vector>

namespace vellisk::ripcd {

// The descriptor and the records of the volume, with the raw runs named as files under `keep\`.
cdxa::KeptVolume GatherKept(const DiscImage& image, const RippedVolume& volume,
                            const std::vector<RippedFile>& ripped, const ListPlan& plan,
                            const std::vector<KeptRun>& runs, std::vector<std::string>& losses);

} // namespace vellisk::ripcd
