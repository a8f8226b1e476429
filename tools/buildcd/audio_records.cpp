/*
 * Links directory entries to audio tracks in two passes around the volume layout. The first
 * resolves each path from the root and appends an entry carrying a track number; the second turns
 * that number into an extent and size. The planned tracks must therefore keep the order of
 * disc.audioTracks.
 */
#include "tools/buildcd/audio_records.h"

#include "tools/buildcd/disc_capacity.h"
#include "tools/cdxa/disc_names.h"
#include "tools/cdxa/iso9660_records.h"

namespace vellisk::buildcd {

void AddAudioRecords(DiscDescription& disc) {
  for (size_t track = 0; track < disc.audioTracks.size(); ++track) {
    for (const auto& [path, origin] : disc.audioTracks[track].records) {
      Entry* directory = &disc.volume.root;
      std::string rest = path;
      while (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) rest.erase(0, 1);
      // Peels off one directory per turn and leaves the file name in rest: "\A\B.DA" looks up "A",
      // then leaves "B.DA".
      for (size_t separator; (separator = rest.find_first_of("\\/")) != std::string::npos;) {
        const std::string name = rest.substr(0, separator);
        rest.erase(0, separator + 1);
        Entry* found = nullptr;
        for (Entry& child : directory->children)
          if (child.isDirectory && child.name == name) found = &child;
        if (!found)
          throw DescriptionError(origin, "Record " + path + ": the volume holds no directory " +
                                             name + " on that path");
        directory = found;
      }
      const std::string problem = cdxa::FileNameProblem(rest);
      if (!problem.empty()) throw DescriptionError(origin, "Record " + path + ": " + problem);
      // Records added earlier are children by now, so two records with the same name in one
      // directory collide here too.
      for (const Entry& child : directory->children)
        if (cdxa::FileIdentifier(child.name) == cdxa::FileIdentifier(rest) ||
            child.name == rest)
          throw DescriptionError(origin, "Record " + path + ": its directory holds \"" + rest +
                                             "\" already");
      Entry record;
      record.name = rest;
      record.origin = origin;
      record.attributes = directory->attributes;
      // Counted from 1, because 0 marks an entry that is no audio record.
      record.audioTrack = track + 1;
      record.sourceOrigin = origin;
      directory->children.push_back(record);
    }
  }
}

void PlaceAudioRecords(const DiscDescription& disc, const std::vector<PlannedAudioTrack>& tracks,
                       VolumeLayout& layout) {
  std::vector<uint32_t> starts;
  uint64_t at = uint64_t(layout.volumeSectors) + DataTrackTail(disc, layout.volumeSectors).total();
  for (const PlannedAudioTrack& track : tracks) {
    // The pregap is skipped: with at = 1000 and a pregap of 150, the record points at 1150.
    starts.push_back(uint32_t(at + track.track.pregapSectors));
    at += track.track.total();
  }
  for (LaidOutFile& file : layout.files) {
    const size_t track = file.entry->audioTrack;
    // Ordinary files keep the extent and size from the layout.
    if (track == 0 || track > tracks.size()) continue;
    file.extent = starts[track - 1];
    file.size = tracks[track - 1].track.sectors * uint32_t(cdxa::kLogicalBlockSize);
  }
}

} // namespace vellisk::buildcd
