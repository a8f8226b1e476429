/*
 * Reports on a disc that is already written: it prints the hashes, sets them against the record
 * kept beside the output, and looks for a sub-channel file beside the cue sheet. ReportOnDisc
 * works in that order because the record also lists the protected sectors, which ReportSubchannel
 * has MovedProtection check in the new image. The comparison and the sub-channel report each turn
 * their own std::runtime_error into a warning, so a failure in the first does not stop the second.
 */
#include "tools/stripiso/original_check.h"

#include "discrules/path_form.h"
#include "tools/cdxa/sector_format.h"
#include "tools/cdxa/subchannel_file.h"
#include "tools/system/tool_system.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace vellisk::stripiso {

using discrules::SystemPathOf;

namespace {

constexpr size_t kDifferencesShown = 10;
// ReadSmallFile reads a longer file only up to these 4 MiB.
constexpr uint64_t kLargestRead = 1 << 22;

// The trailing separator stays, so a file name can be appended directly and the length is also
// where the name begins; a bare name gives an empty folder.
std::string FolderOf(const std::string& path) {
  const size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

std::string StemOf(const std::string& path) {
  const size_t name = FolderOf(path).size();
  // A dot counts only inside the name and not as its first character: "out.v1/disc" and ".disc"
  // stay whole, "out/disc.cue" gives "out/disc".
  const size_t dot = path.find_last_of('.');
  return dot != std::string::npos && dot > name ? path.substr(0, dot) : path;
}

// The whole of a small file; none when it is not there, a warning when it cannot be read.
std::optional<std::vector<uint8_t>> ReadSmallFile(const std::string& path, const char* use,
                                                  std::ostream& err) {
  const toolsystem::PathFacts facts = toolsystem::LookAt(SystemPathOf(path));
  // These files are optional, so absence passes without a word; the caller cannot tell it from a
  // file that failed to open.
  if (facts.kind == toolsystem::PathKind::Missing) return std::nullopt;
  toolsystem::DataFileFault fault;
  toolsystem::FileHandle file(toolsystem::OpenDataFile(SystemPathOf(path), fault));
  if (!file) {
    err << "stripiso: warning: " << toolsystem::DataFileProblem(fault, path) << ": " << use
        << std::endl;
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(size_t(std::min(facts.size, kLargestRead)));
  // Cut to what fread delivered, in case that is less than the size seen before.
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
  return bytes;
}

void PrintDifferences(const std::vector<std::string>& differences, const std::string& record,
                      std::ostream& out) {
  if (differences.empty()) {
    out << "stripiso: every track matches the original (" << record << ")" << std::endl;
    return;
  }
  out << "stripiso: the disc differs from the original (" << record << "):\n";
  for (size_t i = 0; i < differences.size() && i < kDifferencesShown; ++i)
    out << "stripiso:   " << differences[i] << "\n";
  // Twelve differences print ten lines and then "and 2 more".
  if (differences.size() > kDifferencesShown)
    out << "stripiso:   and " << differences.size() - kDifferencesShown << " more\n";
  out.flush();
}

// The sectors whose sub-channel the file gives and whose bytes are no longer the original's: a
// file before them grew or shrank, and the protection now marks other data.
std::vector<std::string> MovedProtection(const cdxa::DumpDigests& original,
                                         const WrittenDisc& disc) {
  std::vector<std::string> moved;
  toolsystem::DataFileFault fault;
  toolsystem::FileHandle image(toolsystem::OpenDataFile(SystemPathOf(disc.imagePath), fault));
  // Thrown rather than returned as an empty list, since an empty list means that no sector moved.
  if (!image) throw std::runtime_error(toolsystem::DataFileProblem(fault, disc.imagePath));
  std::vector<uint8_t> sector(cdxa::kRawSectorSize);
  for (const cdxa::ProtectedSector& kept : original.protectedSectors) {
    const std::string named =
        "sector " + std::to_string(kept.sector) + " (" + cdxa::DiscTimeOf(kept.sector) + ")";
    // Tested before reading, because in an image with audio tracks the offset could land in what
    // follows the data track.
    if (kept.sector >= disc.facts.sectorCount) {
      moved.push_back(named + " lies past the rebuilt data track's end");
      continue;
    }
    if (!toolsystem::ReadAt(image.get(),
                            disc.facts.dataOffset + uint64_t(kept.sector) * cdxa::kRawSectorSize,
                            sector.data(), sector.size()))
      throw std::runtime_error("cannot read " + disc.imagePath + " at sector " +
                               std::to_string(kept.sector));
    // The CRC runs over the whole raw sector, sync field and header included, so a sector counts
    // as unmoved only when all its 2352 bytes give the recorded value.
    toolsystem::ContentHasher crc(toolsystem::kCrc32);
    crc.Add(sector.data(), sector.size());
    if (crc.Finish().crc32 != kept.crc32)
      moved.push_back(named +
                      (kept.holder == "-" ? std::string(", outside the files,")
                                          : " held " + kept.holder + "'s data and") +
                      " now holds other data");
  }
  return moved;
}

void ReportSubchannel(const std::optional<cdxa::DumpDigests>& original, const WrittenDisc& disc,
                      std::ostream& out, std::ostream& err) {
  // Each form is looked for on its own; a missing or unreadable one does not keep the other from
  // being reported.
  for (const cdxa::SubchannelForm form : {cdxa::SubchannelForm::Sbi, cdxa::SubchannelForm::Lsd}) {
    const std::string path = StemOf(disc.cuePath) + cdxa::SubchannelExtension(form);
    const auto bytes =
        ReadSmallFile(path, "the sub-channel beside the cue sheet is not checked", err);
    if (!bytes) continue;
    cdxa::SubchannelFile file;
    std::string problem;
    if (!cdxa::ReadSubchannelFile(*bytes, form, file, problem)) {
      err << "stripiso: warning: " << path << ": " << problem
          << ": emulators will not read the protection's sub-channel" << std::endl;
      continue;
    }
    out << "stripiso: " << path << " beside " << disc.cuePath << " gives the sub-channel of "
        << file.sectors.size() << " sectors (a protection's); emulators read it by that name"
        << std::endl;
    // Without the original's list there is nothing to compare, so only the presence of the file is
    // reported.
    if (!original || original->protectedSectors.empty()) continue;
    const std::vector<std::string> moved = MovedProtection(*original, disc);
    if (moved.empty()) {
      out << "stripiso: every sector it names holds the original's data" << std::endl;
      continue;
    }
    err << "stripiso: warning: " << moved.size() << " of the sectors that " << path
        << " names hold other data than the original's (a file before them changed size): the "
           "protection marks other sectors' data\n";
    for (size_t i = 0; i < moved.size() && i < kDifferencesShown; ++i)
      err << "stripiso:   " << moved[i] << "\n";
    if (moved.size() > kDifferencesShown)
      err << "stripiso:   and " << moved.size() - kDifferencesShown << " more\n";
    err.flush();
  }
}

} // namespace

void ReportOnDisc(const cdxa::DumpDigests& digests, const WrittenDisc& disc, std::ostream& out,
                  std::ostream& err) {
  for (const cdxa::TrackDigest& track : digests.tracks)
    out << "stripiso: track " << track.number << ": " << cdxa::DigestText(track.digest) << "\n";
  out << "stripiso: image: " << cdxa::DigestText(digests.image) << std::endl;
  const std::string record = FolderOf(disc.outputPath) + cdxa::kHashesFileName;
  // Stays empty when the record is missing or cannot be parsed; ReportSubchannel then skips the
  // comparison of sectors.
  std::optional<cdxa::DumpDigests> original;
  const auto text = ReadSmallFile(record, "the disc is not compared with the original", err);
  if (text) {
    try {
      // Assigned before the comparison, so the protected sectors remain available even if
      // comparing throws.
      original = cdxa::ReadDumpDigests(std::string(text->begin(), text->end()), record);
      PrintDifferences(cdxa::DigestDifferences(digests, *original), record, out);
    } catch (const std::runtime_error& failure) {
      err << "stripiso: warning: " << failure.what()
          << ": the disc is not compared with the original" << std::endl;
    }
  }
  try {
    ReportSubchannel(original, disc, out, err);
  } catch (const std::runtime_error& failure) {
    err << "stripiso: warning: " << failure.what()
        << ": the protected sectors are not compared with the original" << std::endl;
  }
}

} // namespace vellisk::stripiso
