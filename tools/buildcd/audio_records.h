// DA records: directory records of the volume that point at an audio track (the Record lines of a
// Track AUDIO block). Each is added to its directory before the layout, takes no sector of the
// volume, and once the data track's length is known points at its track's INDEX 01 with the
// track's frames as its length (2048 bytes a frame, as such records count them), so a track that
// moves takes its record along.
#pragma once
#include "tools/buildcd/audio_tracks.h"
#include "tools/buildcd/description.h"
#include "tools/buildcd/volume_layout.h"

#include <vector>

namespace vellisk::buildcd {

// Adds every Record of the audio tracks to the hierarchy; DescriptionError naming the Record line
// for a directory that the volume does not hold, a name that is no file name or one taken.
void AddAudioRecords(DiscDescription& disc);

// Gives each DA record its track's sector and length; after the volume is placed.
void PlaceAudioRecords(const DiscDescription& disc, const std::vector<PlannedAudioTrack>& tracks,
                       VolumeLayout& layout);

} // namespace vellisk::buildcd
