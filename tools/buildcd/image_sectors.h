// The data track sector by sector, in the order of the layout: system area, descriptors, path
// tables, directories, files, then the track's empty sectors and post-gap.
#pragma once
#include "tools/buildcd/description.h"
#include "tools/buildcd/kept_layout.h"
#include "tools/buildcd/sector_pipeline.h"
#include "tools/buildcd/volume_layout.h"
#include "tools/cdxa/built_sectors.h"
#include "tools/system/tool_system.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace vellisk::buildcd {

class ImageSectors {
public:
  // The description's kept raw sectors take the place of the build's (kept_layout.h).
  ImageSectors(const DiscDescription& disc, const VolumeLayout& layout);

  uint32_t total() const { return total_; }
  uint32_t done() const { return sector_; }

  // Fills the batch with the next sectors (without their codes); false at the end. Throws
  // DescriptionError when a source cannot be read as it was measured.
  bool Fill(SectorBatch& batch);

private:
  // Where a run's data comes from; what its sectors are made as is cdxa::BuiltSector's.
  enum class Kind {
    GivenXa,   // system area sectors of 2336 bytes from memory
    Blocks,    // 2048-byte blocks from memory
    Empty,     // no data
    PlainFile, // a Source file's bytes
    XaFile,    // an XASource file: its 2336-byte sectors, then empty padding
  };
  struct Run {
    Kind kind;
    cdxa::BuiltRun built;
    const uint8_t* bytes = nullptr; // GivenXa, Blocks
    const LaidOutFile* file = nullptr;
  };

  void Add(Run run);
  void Add(Kind kind, const cdxa::BuiltRun& built, const uint8_t* bytes = nullptr);
  void Produce(uint8_t* raw, SectorCode& code);
  void FillFromPlainFile(SectorBatch& batch);
  void OpenRunFile(const Run& run);
  void ReadSource(const Run& run, uint8_t* into, size_t size);

  std::vector<Run> runs_;
  uint32_t total_ = 0;
  size_t run_ = 0;
  uint32_t inRun_ = 0;
  uint32_t sector_ = 0;
  uint32_t fileBytesLeft_ = 0;
  std::vector<char> sourceBuffer_;
  toolsystem::FileHandle source_; // after its buffer: closed before the buffer goes
  std::vector<uint8_t*> pieces_;  // where each sector of a batch takes its part of a Source file
  KeptSectorWriter kept_;
};

} // namespace vellisk::buildcd
