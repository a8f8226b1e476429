/*
 * Turns a volume description into sector numbers and the bytes of the system area, descriptors,
 * path tables and directory records. The work runs in two halves: first everything is listed,
 * sized and given sectors, then the records and tables that name those sectors are written.
 * Directories and files are held in vectors and referred to by index, with maps leading from an
 * entry's address to its index. A single cursor hands out sectors, from the path tables through
 * the directories to the files. Source files other than the system area are only measured or
 * scanned here, their data is not kept in the result.
 */
#include "tools/buildcd/volume_layout.h"

#include "discrules/directory_extent.h"
#include "tools/buildcd/kept_layout.h"
#include "tools/cdxa/disc_names.h"
#include "tools/cdxa/sector_format.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace vellisk::buildcd {

namespace {

// Steps over the primary descriptor and the terminator: with the descriptor at 16, the first table
// stands at 18.
constexpr uint32_t kFirstPathTableSector = cdxa::kVolumeDescriptorSector + 2;

// A kept identifier wins over one made from the name. Sorting and sizing both ask here, so they
// work from the same strings.
std::string IdentifierOf(const Entry& entry) {
  if (!entry.keptIdentifier.empty()) return entry.keptIdentifier;
  return entry.isDirectory ? entry.name : cdxa::FileIdentifier(entry.name);
}

// The records in the order they are written: sorted, or in the original's order where a rip kept
// the place of every one.
std::vector<const Entry*> SortedChildren(const Entry& directory) {
  std::vector<const Entry*> children;
  // Kept places count only if every child has one. Children with places 2, 1 and 0 are sorted by
  // identifier, since the 0 clears `placed` for the whole directory. Equal keys stay in the order
  // of their lines because the sort is stable.
  bool placed = !directory.children.empty();
  for (const auto& child : directory.children) {
    children.push_back(&child);
    placed = placed && child.keptPlace != 0;
  }
  std::stable_sort(children.begin(), children.end(), [placed](const Entry* a, const Entry* b) {
    return placed ? a->keptPlace < b->keptPlace
                  : cdxa::IdentifierLess(IdentifierOf(*a), IdentifierOf(*b));
  });
  return children;
}

// Good for one Run, which moves the result out. It holds references to the description and both
// callbacks, so they must outlive it.
class Layout {
public:
  Layout(const VolumeDescription& volume, const std::tm& time, const LayoutProgress& progress,
         const LayoutPlacement& placement)
      : volume_(volume), recorded_(cdxa::MakeRecordingTime(time)), time_(time), progress_(progress),
        placement_(placement) {}

  VolumeLayout Run() {
    ReadSystemArea();
    CollectDirectories(volume_.root, 0);
    NumberDirectories();
    PlacePathTables();
    PlaceDirectories();
    PlaceFiles();
    KeepRecordedSizes();
    // The last point at which anything may move: the steps below copy extents and lengths into
    // records, path tables and the descriptor, and a later change would leave those copies stale.
    if (placement_) placement_(out_);
    KeepEmptyExtents();
    for (auto& directory : out_.directories) WriteRecords(directory);
    WritePathTables();
    // Comes after WriteRecords, because it also hands over the notes that the records gathered.
    WriteDescriptors();
    return std::move(out_);
  }

private:
  void ReadSystemArea() {
    if (volume_.systemArea.empty()) return;
    out_.systemArea = ReadSmallFile(volume_.systemArea, volume_.systemAreaOrigin);
    // SystemAreaSector knows just these two sizes and answers any other with empty sectors, so a
    // file of another size has to be refused here or its bytes would be dropped.
    const size_t size = out_.systemArea.size();
    if (size != cdxa::kSystemAreaXaBytes && size != cdxa::kSystemAreaBlockBytes)
      throw DescriptionError(
          volume_.systemAreaOrigin,
          "SystemArea \"" + volume_.systemArea + "\" holds " + std::to_string(size) +
              " bytes; it must hold 28032 (12 sectors of 2336 bytes) or 32768 (16 sectors of 2048)");
  }

  // Directories and files in the order of their lines.
  void CollectDirectories(const Entry& directory, size_t parent) {
    // The index is taken before the push, and subdirectories_ grows in step, so it fits both
    // vectors. Indices are passed down rather than pointers because the recursion makes the vector
    // grow. A root holding A (with B inside) and C gives root 0, A 1, B 2, C 3.
    const size_t index = out_.directories.size();
    LaidOutDirectory laid;
    laid.entry = &directory;
    laid.parent = index == 0 ? 0 : parent;
    out_.directories.push_back(laid);
    subdirectories_.emplace_back();
    if (index != 0) subdirectories_[parent].push_back(index);
    directoryIndex_[&directory] = index;
    for (const auto& child : directory.children) {
      if (child.isDirectory) {
        CollectDirectories(child, index);
      } else {
        fileIndex_[&child] = out_.files.size();
        LaidOutFile file;
        file.entry = &child;
        out_.files.push_back(file);
      }
    }
  }

  // Path table order: by level, then by the parent's number, then by name.
  void NumberDirectories() {
    // Goes through the tree level by level. Each level is already in number order, so taking its
    // parents in turn and sorting only their own children gives the full order. With A (holding B)
    // and C in the root, the numbers are root 1, A 2, C 3, B 4, though B was collected before C.
    std::vector<size_t> level{0};
    out_.directories[0].number = 1;
    uint32_t next = 2;
    while (!level.empty()) {
      std::vector<size_t> below;
      for (size_t parent : level) {
        std::vector<size_t> children = subdirectories_[parent];
        std::stable_sort(children.begin(), children.end(), [&](size_t a, size_t b) {
          return cdxa::IdentifierLess(out_.directories[a].entry->name,
                                      out_.directories[b].entry->name);
        });
        for (size_t child : children) {
          // The path tables hold a parent's number in 16 bits. `next` is wider, so 65536 is seen
          // here before the cast could wrap it to 0.
          if (next > 0xFFFF)
            throw DescriptionError(out_.directories[child].entry->origin,
                                   "more than 65535 directories");
          out_.directories[child].number = uint16_t(next++);
          below.push_back(child);
        }
      }
      order_.insert(order_.end(), level.begin(), level.end());
      level = below;
    }
  }

  void PlacePathTables() {
    uint32_t size = 0;
    // The root counts with an identifier of one byte, the zero that WritePathTables gives it; the
    // two must agree or the size would not match the bytes written.
    for (const auto& directory : out_.directories)
      size += uint32_t(cdxa::PathTableRecordSize(
          directory.entry == &volume_.root ? 1 : directory.entry->name.size()));
    out_.pathTableSize = size;
    out_.pathTableSectors = std::max<uint32_t>(1, cdxa::BlocksFor(size));
    uint32_t sector = kFirstPathTableSector;
    // An unwanted table takes no sectors and its location stays 0. With one-sector tables and only
    // lpath and mpath wanted, they get 18 and 19, and the directories start at 20.
    auto place = [&](bool wanted, uint32_t& location) {
      if (!wanted) return;
      location = sector;
      sector += out_.pathTableSectors;
    };
    place(volume_.lpath, out_.lPath);
    place(volume_.optionalLpath, out_.optionalLPath);
    place(volume_.mpath, out_.mPath);
    place(volume_.optionalMpath, out_.optionalMPath);
    next_ = out_.firstDirectorySector = sector;
  }

  void PlaceDirectories() {
    for (auto& directory : out_.directories) {
      // The 2 are the records for the directory itself and its parent. 30 children make 32 * 64 =
      // 2048 bytes, one sector; 31 make 2112 bytes, two sectors. The packed size takes over where
      // long identifiers need more than this reserve.
      const uint32_t entries = uint32_t(directory.entry->children.size()) + 2;
      directory.sectors =
          std::max(DirectorySectorsFor(entries),
                   discrules::DirectoryExtentSectors(WrittenIdentifierLengths(*directory.entry)));
      directory.extent = Advance(directory.sectors, directory.entry->origin);
    }
  }

  void PlaceFiles() {
    out_.firstFileSector = next_;
    for (auto& file : out_.files) {
      const Entry& entry = *file.entry;
      const uint16_t permissions = entry.attributes.permissions;
      if (entry.audioTrack > 0) {
        // A DA record: no sector of the volume; its extent and length follow its track.
        file.xaAttributes = uint16_t(cdxa::kXaCdda | permissions);
        continue;
      }
      if (entry.kind == SourceKind::Plain) {
        file.size = MeasureSource(entry.source, entry.sourceOrigin);
        file.xaAttributes = uint16_t(cdxa::kXaForm1 | permissions);
      } else {
        // The length counts the stream's own 2336-byte sectors, but the space is reckoned in
        // blocks of 2048. A stream of 100 sectors is 233600 bytes long and takes 115 sectors, of
        // which 15 are padding.
        const StreamFacts stream = ScanStream(entry.source, entry.sourceOrigin);
        file.size = stream.sectors * uint32_t(cdxa::kXaSectorSize);
        file.streamSectors = stream.sectors;
        file.xaFileNumber = stream.fileNumber;
        uint16_t bits = permissions;
        if (stream.anyForm1) bits |= cdxa::kXaForm1;
        // A stream without sectors shows neither form and is marked Form 2, so the attributes
        // still name one.
        if (stream.anyForm2 || stream.sectors == 0) bits |= cdxa::kXaForm2;
        if ((stream.anyForm1 && stream.anyForm2) || stream.severalChannels)
          bits |= cdxa::kXaInterleaved;
        file.xaAttributes = bits;
      }
      file.sectors = cdxa::BlocksFor(file.size);
      file.extent = file.size == 0 ? 0 : Advance(file.sectors, entry.sourceOrigin);
      // The first number is the file's place in the list, not a tally of calls: audio entries
      // leave the loop earlier, so numbers can be skipped.
      if (progress_)
        progress_(uint32_t(&file - out_.files.data()) + 1, uint32_t(out_.files.size()));
    }
    out_.volumeSectors = next_;
  }

  // A stream that a rip kept with its recorded length (other than its file's) keeps that length
  // and its sectors while its file holds the bytes the rip wrote; the placement sees them so.
  void KeepRecordedSizes() {
    for (auto& file : out_.files) {
      const std::optional<KeptFields>& kept = file.entry->keptRecord;
      // The kept length applies only while the measured size equals the one noted with it; a
      // source of another size keeps what was measured.
      if (!kept || !kept->record.keepsSize || file.size != kept->record.fileSize) continue;
      file.size = kept->record.recordedSize;
      // The recorded length may ask for fewer blocks than the stream has sectors, and none of
      // those may be lost. 100 stream sectors recorded as 202752 bytes need 99 blocks, yet the
      // file keeps 100.
      file.sectors = std::max(cdxa::BlocksFor(file.size), file.streamSectors);
    }
  }

  // A file of 0 bytes names the sector its record named on the original (it takes none, so
  // nothing moves).
  void KeepEmptyExtents() {
    // Audio entries also have a size of 0 from PlaceFiles, so they are told apart by their track.
    for (auto& file : out_.files)
      if (file.size == 0 && file.entry->audioTrack == 0 && file.entry->keptExtent)
        file.extent = *file.entry->keptExtent;
  }

  // Returns the first sector of the run and moves the cursor past it. The sum is made in 64 bits
  // so that a huge count cannot wrap round and pass the limit; ending exactly at the limit is
  // allowed.
  uint32_t Advance(uint32_t sectors, const Origin& origin) {
    const uint32_t start = next_;
    if (uint64_t(next_) + sectors > cdxa::kMaxSectors)
      throw DescriptionError(origin, "the volume grows past " + std::to_string(cdxa::kMaxSectors) +
                                         " sectors, more than a disc can address");
    next_ += sectors;
    return start;
  }

  uint8_t FlagsOf(const Entry& entry) const {
    return uint8_t((entry.isDirectory ? cdxa::kFlagDirectory : 0) |
                   (entry.attributes.hidden ? cdxa::kFlagHidden : 0));
  }

  // The identifier comes from the caller because one directory is described under several: its
  // name in its parent, a zero byte in itself and a one byte in its subdirectories. The root is
  // never marked hidden.
  cdxa::DirectoryRecordFacts DirectoryFacts(const LaidOutDirectory& directory,
                                            std::string identifier) const {
    cdxa::DirectoryRecordFacts facts;
    facts.identifier = std::move(identifier);
    facts.extent = directory.extent;
    facts.dataLength = directory.sectors * cdxa::kLogicalBlockSize;
    facts.flags = cdxa::kFlagDirectory;
    if (directory.entry != &volume_.root && directory.entry->attributes.hidden)
      facts.flags |= cdxa::kFlagHidden;
    facts.xaAttributes =
        uint16_t(cdxa::kXaDirectory | cdxa::kXaForm1 | directory.entry->attributes.permissions);
    return facts;
  }

  void WriteRecords(LaidOutDirectory& directory) {
    // Zeros fill whatever the records leave free, both gaps between them and the tail of the
    // extent.
    directory.records.assign(size_t(directory.sectors) * cdxa::kLogicalBlockSize, 0);
    size_t at = 0;
    auto put = [&](const cdxa::DirectoryRecordFacts& facts, const std::optional<KeptFields>& kept) {
      const size_t size = cdxa::DirectoryRecordSize(facts.identifier.size());
      at = discrules::NextRecordOffset(at, size);
      // The extent was sized from these records in this order; a record past its end would
      // overwrite what follows it in memory and leave the disc's directory cut short.
      if (at + size > directory.records.size())
        throw DescriptionError(directory.entry->origin,
                               "the records of " + NameOf(directory) + " need more than the " +
                                   std::to_string(directory.records.size()) +
                                   " bytes of its extent");
      cdxa::WriteDirectoryRecord(directory.records.data() + at, facts, recorded_);
      // Goes over the finished record, so kept fields replace the computed ones. What cannot be
      // kept is noted in recordsNotKept_.
      if (kept) PutKeptFields(directory.records.data() + at, *kept, recordsNotKept_);
      at += size;
    };
    // Built by count, since a string made from the literal "\0" would be empty. The root's parent
    // index is 0, so its second record describes the root again.
    put(DirectoryFacts(directory, std::string(1, '\0')), directory.entry->keptSelf);
    put(DirectoryFacts(out_.directories[directory.parent], std::string(1, '\1')),
        directory.entry->keptParent);
    // The same order that WrittenIdentifierLengths measured; packing depends on the order, so
    // another one could need more sectors than were reserved.
    for (const Entry* child : SortedChildren(*directory.entry)) {
      if (child->isDirectory) {
        put(DirectoryFacts(*DirectoryOf(child), child->name), child->keptRecord);
        continue;
      }
      const LaidOutFile& file = *FileOf(child);
      cdxa::DirectoryRecordFacts facts;
      facts.identifier = IdentifierOf(*child);
      facts.extent = file.extent;
      facts.dataLength = file.size;
      facts.flags = FlagsOf(*child);
      facts.xaAttributes = file.xaAttributes;
      facts.xaFileNumber = file.xaFileNumber;
      put(facts, child->keptRecord);
    }
  }

  std::string NameOf(const LaidOutDirectory& directory) const {
    return directory.entry == &volume_.root ? "the root directory"
                                            : "directory " + directory.entry->name;
  }

  const LaidOutDirectory* DirectoryOf(const Entry* entry) const {
    return &out_.directories[directoryIndex_.at(entry)];
  }

  const LaidOutFile* FileOf(const Entry* entry) const { return &out_.files[fileIndex_.at(entry)]; }

  void WritePathTables() {
    out_.lTable.assign(size_t(out_.pathTableSectors) * cdxa::kLogicalBlockSize, 0);
    out_.mTable.assign(out_.lTable.size(), 0);
    size_t at = 0;
    // Both tables are filled in one pass at the same offsets and differ only in byte order. The
    // parent goes in as its number, not its index: for the B above, that is 2 rather than 1.
    for (size_t index : order_) {
      const LaidOutDirectory& directory = out_.directories[index];
      const std::string identifier = index == 0 ? std::string(1, '\0') : directory.entry->name;
      const uint16_t parent = out_.directories[directory.parent].number;
      for (int big = 0; big < 2; ++big) {
        uint8_t* record = (big ? out_.mTable : out_.lTable).data() + at;
        record[0] = uint8_t(identifier.size());
        if (big) {
          cdxa::PutBig32(record + 2, directory.extent);
          cdxa::PutBig16(record + 6, parent);
        } else {
          cdxa::PutLittle32(record + 2, directory.extent);
          cdxa::PutLittle16(record + 6, parent);
        }
        std::memcpy(record + sizeof(cdxa::PathTableRecordHead), identifier.data(),
                    identifier.size());
      }
      at += cdxa::PathTableRecordSize(identifier.size());
    }
  }

  void WriteDescriptors() {
    cdxa::PrimaryVolumeDescriptor pvd{};
    pvd.type = 1;
    std::memcpy(pvd.standardIdentifier, "CD001", 5);
    pvd.version = 1;
    cdxa::PutPadded(pvd.systemIdentifier, sizeof(pvd.systemIdentifier), volume_.systemIdentifier);
    cdxa::PutPadded(pvd.volumeIdentifier, sizeof(pvd.volumeIdentifier), volume_.volumeIdentifier);
    cdxa::PutBoth32(pvd.volumeSpaceSize, out_.volumeSectors);
    cdxa::PutBoth16(pvd.volumeSetSize, 1);
    cdxa::PutBoth16(pvd.volumeSequenceNumber, 1);
    cdxa::PutBoth16(pvd.logicalBlockSize, uint16_t(cdxa::kLogicalBlockSize));
    cdxa::PutBoth32(pvd.pathTableSize, out_.pathTableSize);
    cdxa::PutLittle32(pvd.lPathTable, out_.lPath);
    cdxa::PutLittle32(pvd.optionalLPathTable, out_.optionalLPath);
    cdxa::PutBig32(pvd.mPathTable, out_.mPath);
    cdxa::PutBig32(pvd.optionalMPathTable, out_.optionalMPath);

    // Repeats the extent and length that the root's own first record carries, so both must come
    // from the same laid-out directory.
    const LaidOutDirectory& root = out_.directories[0];
    pvd.root.head.length = uint8_t(sizeof(pvd.root));
    cdxa::PutBoth32(pvd.root.head.extent, root.extent);
    cdxa::PutBoth32(pvd.root.head.dataLength, root.sectors * cdxa::kLogicalBlockSize);
    pvd.root.head.recorded = recorded_;
    pvd.root.head.flags = cdxa::kFlagDirectory;
    cdxa::PutBoth16(pvd.root.head.volumeSequenceNumber, 1);
    pvd.root.head.identifierLength = 1;

    cdxa::PutPadded(pvd.volumeSetIdentifier, sizeof(pvd.volumeSetIdentifier),
                    volume_.volumeSetIdentifier);
    cdxa::PutPadded(pvd.publisherIdentifier, sizeof(pvd.publisherIdentifier),
                    volume_.publisherIdentifier);
    cdxa::PutPadded(pvd.dataPreparerIdentifier, sizeof(pvd.dataPreparerIdentifier),
                    volume_.dataPreparerIdentifier);
    cdxa::PutPadded(pvd.applicationIdentifier, sizeof(pvd.applicationIdentifier),
                    volume_.applicationIdentifier);
    cdxa::PutPadded(pvd.copyrightFileIdentifier, sizeof(pvd.copyrightFileIdentifier), "");
    cdxa::PutPadded(pvd.abstractFileIdentifier, sizeof(pvd.abstractFileIdentifier), "");
    cdxa::PutPadded(pvd.bibliographicFileIdentifier, sizeof(pvd.bibliographicFileIdentifier), "");
    pvd.created = pvd.modified = cdxa::MakeVolumeTime(time_);
    pvd.expires = pvd.effective = cdxa::UnsetVolumeTime();
    pvd.fileStructureVersion = 1;
    std::memcpy(reinterpret_cast<uint8_t*>(&pvd) + cdxa::kXaSignatureOffset, "CD-XA001", 8);

    // Two zeroed sectors: the descriptor fills the first, the terminator starts the second.
    out_.descriptors.assign(2 * cdxa::kLogicalBlockSize, 0);
    std::memcpy(out_.descriptors.data(), &pvd, sizeof(pvd));
    uint8_t* terminator = out_.descriptors.data() + cdxa::kLogicalBlockSize;
    terminator[0] = 255;
    std::memcpy(terminator + 1, "CD001", 5);
    terminator[6] = 1;

    // Works on the finished bytes, so kept values can replace computed ones; it is given the real
    // volume size and table locations.
    if (volume_.kept) {
      const uint32_t tables[4] = {out_.lPath, out_.optionalLPath, out_.mPath, out_.optionalMPath};
      PutKeptDescriptor(out_.descriptors.data(), *volume_.kept, out_.volumeSectors, tables,
                        out_.notKept);
    }
    out_.notKept.insert(out_.notKept.end(), recordsNotKept_.begin(), recordsNotKept_.end());
  }

  const VolumeDescription& volume_;
  cdxa::RecordingTime recorded_;
  std::tm time_;
  const LayoutProgress& progress_;
  const LayoutPlacement& placement_;
  VolumeLayout out_;
  std::vector<size_t> order_; // directories in path table order
  // By directory index: the indices of its direct subdirectories, in line order.
  std::vector<std::vector<size_t>> subdirectories_;
  // Keyed by address, so the description's entries must not move or be copied while the layout
  // runs.
  std::unordered_map<const Entry*, size_t> directoryIndex_;
  std::unordered_map<const Entry*, size_t> fileIndex_;
  // The first sector not yet given out.
  uint32_t next_ = 0;
  std::vector<std::string> recordsNotKept_; // what the records could not keep, in their order
};

} // namespace

// Leaves out the two records for the directory itself and its parent, which have no entry among
// the children.
std::vector<size_t> WrittenIdentifierLengths(const Entry& directory) {
  std::vector<size_t> lengths;
  for (const Entry* child : SortedChildren(directory))
    lengths.push_back(IdentifierOf(*child).size());
  return lengths;
}

// The result's `entry` pointers lead into `volume`, which must therefore outlive it unchanged.
VolumeLayout LayOutVolume(const VolumeDescription& volume, const std::tm& recordedUtc,
                          const LayoutProgress& progress, const LayoutPlacement& placement) {
  return Layout(volume, recordedUtc, progress, placement).Run();
}

} // namespace vellisk::buildcd
