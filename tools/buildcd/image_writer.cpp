/*
 * Takes a build from the description to the finished image. BuildImage completes the description,
 * lays the volume out and derives the header's facts before it creates the file, so a fault found
 * up to there leaves no output behind. WriteSectors then writes front to back: the header, the
 * data track through the sector pipeline, and the audio frames. Source files are read during that
 * writing, so a fault can still turn up late; the unfinished file is then removed.
 */
#include "tools/buildcd/image_writer.h"

#include "discrules/path_form.h"
#include "tools/buildcd/audio_records.h"
#include "tools/buildcd/audio_tracks.h"
#include "tools/buildcd/description_reader.h"
#include "tools/buildcd/disc_capacity.h"
#include "tools/buildcd/image_sectors.h"
#include "tools/buildcd/kept_layout.h"
#include "tools/buildcd/list_layout.h"
#include "tools/buildcd/rip_input_check.h"
#include "tools/buildcd/volume_layout.h"
#include "tools/cdxa/sector_format.h"
#include "tools/system/tool_system.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace vellisk::buildcd {

namespace {

// 256 sectors are 147 pages: after the header (a page), every batch starts on a page of the image.
constexpr size_t kBatchSectors = 256;

// Gathers what the header says of the disc. sectorCount is the data track alone, volume and tail;
// the audio tracks are listed apart. The tail comes from the same function that ImageSectors uses,
// so the header and the sectors written agree.
cdxa::ImageFacts FactsOf(const DiscDescription& disc, const VolumeLayout& layout,
                         const std::vector<PlannedAudioTrack>& audio,
                         const ImageSettings& settings) {
  cdxa::ImageFacts facts;
  facts.volumeSectors = layout.volumeSectors;
  facts.sectorCount =
      layout.volumeSectors + uint32_t(DataTrackTail(disc, layout.volumeSectors).total());
  facts.pauseSectors = disc.pauseSectors;
  facts.leadInSectors = disc.leadInSectors;
  facts.leadOutSectors = disc.leadOutSectors;
  facts.region = settings.region;
  facts.catalog = disc.catalog;
  for (const PlannedAudioTrack& track : audio) facts.audioTracks.push_back(track.track);
  // The check adds in 64 bits, so a track too long for the 32-bit sectorCount above is refused
  // here, before anyone uses the facts.
  CheckDiscAddresses(disc, layout.volumeSectors, AudioSectors(audio));
  return facts;
}

void WriteSectors(std::FILE* image, const std::string& imagePath, const DiscDescription& disc,
                  const VolumeLayout& layout, const std::vector<PlannedAudioTrack>& audio,
                  const cdxa::ImageFacts& facts, const ImageSettings& settings) {
  // Header, data track and audio all go through this one function, so a short write anywhere ends
  // the build by an exception.
  const auto write = [&](const uint8_t* bytes, size_t size) {
    if (std::fwrite(bytes, 1, size, image) != size)
      throw std::runtime_error("cannot write " + imagePath);
  };
  std::vector<uint8_t> head = cdxa::EncodeImageHead(facts);
  head.resize(facts.dataOffset, 0); // the header, then zeros up to sector 0
  write(head.data(), head.size());

  ImageSectors sectors(disc, layout);
  const auto fill = [&](SectorBatch& batch) {
    const bool more = sectors.Fill(batch);
    if (settings.progress) settings.progress("sectors", sectors.done(), sectors.total());
    return more;
  };
  // Both calls append to the same stream, so the last data sector has to be written before the
  // first audio frame.
  RunSectorPipeline(fill, write, settings.encoders, kBatchSectors);
  WriteAudioTracks(audio, write, [&](uint64_t done, uint64_t total) {
    if (settings.progress) settings.progress("frames of audio tracks", uint32_t(done), uint32_t(total));
  });
}

} // namespace

cdxa::ImageFacts BuildImage(const std::string& descriptionPath, const std::string& imagePath,
                            const ImageSettings& settings) {
  const std::string systemPath = discrules::SystemPathOf(imagePath);
  DiscDescription disc = ReadDescription(descriptionPath);
  RefuseUntakenRipInputs(disc, descriptionPath);
  AddAudioRecords(disc);
  std::vector<std::string> warnings;
  const std::vector<PlannedAudioTrack> audio = PlanAudioTracks(disc, warnings);
  if (settings.warning)
    for (const std::string& warning : warnings) settings.warning(warning);
  // What a rip kept is read here, once, into the description: the layout and the sectors follow it.
  TakeKept(disc);
  // The second callback lets the file list, and after it the audio tracks, change the places in
  // the layout before LayOutVolume returns. Everything below reads the layout as it then stands.
  VolumeLayout layout = LayOutVolume(
      disc.volume, settings.recordedUtc,
      [&](uint32_t done, uint32_t total) {
        if (settings.progress) settings.progress("files looked at", done, total);
      },
      [&](VolumeLayout& laid) {
        PlaceByFileList(disc.fileList, laid);
        PlaceAudioRecords(disc, audio, laid);
      });
  for (const std::string& lost : layout.notKept)
    if (settings.warning) settings.warning(disc.keep.path + ": warning: not kept: " + lost);
  // This can still refuse the disc, so it stands before the output file is created.
  const cdxa::ImageFacts facts = FactsOf(disc, layout, audio, settings);

  toolsystem::FileHandle image(toolsystem::CreateOutputFile(systemPath));
  if (!image) throw std::runtime_error("cannot create " + imagePath);
  // Every write is a whole batch: no copy through a buffer.
  std::setvbuf(image.get(), nullptr, _IONBF, 0);
  try {
    const uint64_t bytes = facts.dataOffset + facts.fileSectors() * cdxa::kRawSectorSize;
    // Only a plain NoRoom stops the build here. After any other answer the writing goes ahead, and
    // a disk that fills up shows as a failed write.
    if (toolsystem::ReserveRoom(image.get(), bytes) == toolsystem::FileRoom::NoRoom)
      throw std::runtime_error("cannot write " + imagePath + ": no room on the disk for its " +
                               std::to_string(bytes) + " bytes");
    WriteSectors(image.get(), imagePath, disc, layout, audio, facts, settings);
  } catch (...) {
    // The file is closed before it is removed, because Windows does not remove a file that is
    // still open this way.
    image.Close();
    std::remove(systemPath.c_str());
    throw;
  }
  // Closing can be the first to report a failed write, so the image counts as written only after
  // it succeeds.
  if (!image.Close()) {
    std::remove(systemPath.c_str());
    throw std::runtime_error("cannot write " + imagePath);
  }
  return facts;
}

} // namespace vellisk::buildcd
