#include "tools/stripiso/stripiso_command.h"

#include "discrules/path_form.h"
#include "tools/cdxa/disc_log.h"
#include "tools/cdxa/dump_hashes.h"
#include "tools/cdxa/sector_format.h"
#include "tools/stripiso/original_check.h"
#include "tools/system/tool_system.h"

#include <chrono>
#include <future>
#include <memory>
#include <cstdio>
#include <stdexcept>

namespace vellisk::stripiso {

using discrules::SystemPathOf;
using toolsystem::CopyResult;
using toolsystem::FileHandle;
using toolsystem::FileWrite;
using toolsystem::PathFacts;
using toolsystem::PathKind;

namespace {

constexpr const char* kUsage =
    "usage: stripiso s 2352 IMAGE OUTPUT\n"
    "       stripiso -tracks s 2352 IMAGE OUTPUT\n"
    "  Writes every track of IMAGE (disc.img of buildcd) to OUTPUT as raw 2352-byte sectors from\n"
    "  sector 0, and a cue sheet beside it with the extension .cue. With -tracks each track goes\n"
    "  to a file of its own, \"OUTPUT (Track 1)\" and so on (\"(Track 01)\" from ten tracks), and\n"
    "  the cue sheet names each. Prints each track's size, CRC-32, MD5 and SHA-1 as a dump's track\n"
    "  file holds it, and the image's, and compares them with original-hashes.txt beside OUTPUT\n"
    "  (ripcd's record of the disc it ripped) when there is one.\n";

// Added to the whole target name, so "disc.bin" is written as "disc.bin.part" in the same folder
// and the replacement stays within that folder.
constexpr const char* kTemporarySuffix = ".part";

// An image that cannot give the sectors: the outputs of an earlier build are then removed, so
// that they are not taken for the result of this one.
class NoImage : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Index of the first character after the last slash or backslash: 4 for "out/disc.bin", 0 for a
// bare "disc.bin". A path that ends in a separator gives its own length, an empty name.
size_t NameStart(const std::string& path) {
  const size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? 0 : separator + 1;
}

// Paths are kept as the user gave them for messages and put through SystemPathOf only where the
// system is called, here as in the calls below.
PathFacts Look(const std::string& path) { return toolsystem::LookAt(SystemPathOf(path)); }

// The header, checked against the file's size: the sectors it counts, no more and no fewer.
cdxa::ImageFacts ReadImage(const std::string& path) {
  // Looked at before it is opened, because opening something like a FIFO could wait for a writer.
  // A path that is neither a folder nor another special kind goes on to the open, which reports
  // the failure if there is one.
  const PathFacts file = Look(path);
  if (file.kind == PathKind::Folder) throw NoImage(path + " is a folder, not an image");
  if (file.kind == PathKind::Other) throw NoImage(path + " is not a regular file");
  FileHandle image(std::fopen(SystemPathOf(path).c_str(), "rb"));
  if (!image) throw NoImage("cannot open " + path);
  // The header and, in version 2, the track list behind it.
  uint8_t header[cdxa::kImageHeaderSize + 4 + cdxa::kMaxAudioTracks * cdxa::kImageTrackRecordSize];
  // A short read is no error here: a small image can be shorter than the largest possible header
  // and track list, so the decoder is told how many bytes there really are.
  const size_t got = std::fread(header, 1, sizeof(header), image.get());
  std::string problem;
  const auto facts = cdxa::DecodeImageHeader(header, got, problem);
  if (!facts) throw NoImage(path + ": " + problem);
  const uint64_t size = file.size;
  // The exact length the file must have. Were the data to begin at byte 4096, ten sectors of 2352
  // bytes would need 4096 + 23520 = 27616 bytes; one byte fewer or more is refused.
  const uint64_t expected = facts->dataOffset + facts->fileSectors() * cdxa::kRawSectorSize;
  const std::string count = std::to_string(facts->fileSectors());
  if (size < expected) throw NoImage(path + " ends after fewer than its " + count + " sectors");
  if (size > expected)
    throw NoImage(path + " holds " + std::to_string(size) + " bytes, more than its header and " +
                  count + " sectors");
  return *facts;
}

// Removes what an earlier run left under the output names; says which were removed.
std::string RemoveEarlierOutputs(const std::vector<std::string>& paths) {
  // Only regular files that were really removed are named, joined by " and ". What is missing, is
  // a folder or cannot be removed is passed over, so an empty result means that nothing changed on
  // the disk.
  std::string removed;
  for (const std::string& path : paths) {
    if (Look(path).kind != PathKind::File) continue;
    if (std::remove(SystemPathOf(path).c_str()) != 0) continue;
    removed += (removed.empty() ? "" : " and ") + path;
  }
  return removed;
}

// Called for the output names before any sector is copied, so a name that could never be replaced
// by a file fails at once. A path that does not exist yet passes.
void RefuseFolder(const std::string& path) {
  if (Look(path).kind == PathKind::Folder) throw std::runtime_error(path + " is a folder");
}

// A file written beside its target and put in place only by Replace, so the input is read whole
// even if the output names the same file, and a failure leaves the target as it was.
class TemporaryFile {
public:
  explicit TemporaryFile(std::string target)
      : target_(std::move(target)), path_(SystemPathOf(target_ + kTemporarySuffix)) {}
  // Runs on every way out, including an exception. If the temporary was never created, the removal
  // fails and the result is ignored.
  ~TemporaryFile() {
    if (!replaced_) std::remove(path_.c_str());
  }
  const std::string& path() const { return path_; }
  // The flag is set only after the move has succeeded; when it fails, the destructor still removes
  // the temporary.
  void Replace() {
    if (!toolsystem::ReplaceWith(path_, SystemPathOf(target_)))
      throw std::runtime_error("cannot replace " + target_);
    replaced_ = true;
  }

private:
  // Must stay declared before path_: members are initialised in declaration order, and path_ is
  // built from this one.
  std::string target_;
  std::string path_;
  bool replaced_ = false;
};

// Turns the result of the write into an exception. The message carries shownName, the final
// target, since the user never asked for the temporary's name.
void WriteText(const TemporaryFile& file, const std::string& text, const std::string& shownName) {
  switch (toolsystem::WriteWholeFile(file.path(), text)) {
  case FileWrite::Done: return;
  case FileWrite::CannotCreate: throw std::runtime_error("cannot create " + shownName);
  case FileWrite::CannotWrite: throw std::runtime_error("cannot write " + shownName);
  }
}

// Copies a run of sectors, counted from sector 0 of the data track, into the temporary file. A
// span that starts at sector 1000 begins 1000 * 2352 = 2352000 bytes after facts.dataOffset. Each
// result other than Done becomes an exception that names the image or the final output.
void CopySectors(const std::string& imagePath, const cdxa::ImageFacts& facts,
                 uint64_t firstSector, uint64_t sectors, const TemporaryFile& binary,
                 const std::string& outputPath, std::ostream& out) {
  // Starts at the present time, so a copy that takes less than a second prints no progress. After
  // that at most one line a second appears, however often the copy reports.
  auto last = std::chrono::steady_clock::now();
  const auto progress = [&](uint64_t done) {
    const auto now = std::chrono::steady_clock::now();
    if (now - last < std::chrono::seconds(1)) return;
    last = now;
    out << "stripiso: " << done / cdxa::kRawSectorSize << " of " << sectors << " sectors of "
        << outputPath << std::endl;
  };
  const uint64_t bytes = sectors * cdxa::kRawSectorSize;
  switch (toolsystem::CopyFileBytes(SystemPathOf(imagePath),
                                    facts.dataOffset + firstSector * cdxa::kRawSectorSize, bytes,
                                    binary.path(), progress)) {
  case CopyResult::Done: return;
  case CopyResult::CannotOpenSource: throw std::runtime_error("cannot open " + imagePath);
  case CopyResult::SourceEndsEarly:
    throw std::runtime_error(imagePath + " ends after fewer than its " +
                             std::to_string(facts.fileSectors()) + " sectors");
  case CopyResult::CannotCreateTarget: throw std::runtime_error("cannot create " + outputPath);
  case CopyResult::CannotWriteTarget: throw std::runtime_error("cannot write " + outputPath);
  case CopyResult::NoRoomForTarget:
    throw std::runtime_error("cannot write " + outputPath + ": no room on the disk for its " +
                             std::to_string(bytes) + " bytes");
  }
}

// Each track's bytes in the image, as its own file holds it.
std::vector<cdxa::HashedBytes> TrackPieces(const std::string& imagePath,
                                           const cdxa::ImageFacts& facts) {
  std::vector<cdxa::HashedBytes> pieces;
  for (const TrackSpan& span : TrackSpans(facts))
    pieces.push_back({span.number, SystemPathOf(imagePath), imagePath,
                      facts.dataOffset + span.firstSector * cdxa::kRawSectorSize,
                      span.sectors * cdxa::kRawSectorSize});
  return pieces;
}

} // namespace

// The extension replaced by ".cue"; an output that already ends in ".cue" gets ".cue" added, so
// that the sheet never takes the binary's name.
std::string CuePathFor(const std::string& output) {
  // A dot counts as the start of an extension only past the first character of the name.
  // "out/disc.bin" gives "out/disc.cue", "out.d/disc" gives "out.d/disc.cue" because its dot
  // belongs to the folder, and ".bin" gives ".bin.cue".
  const size_t name = NameStart(output);
  const size_t dot = output.find_last_of('.');
  const std::string stem = dot != std::string::npos && dot > name ? output.substr(0, dot) : output;
  const std::string cue = stem + ".cue";
  return cue == output ? output + ".cue" : cue;
}

int RunStripiso(const std::vector<std::string>& given, std::ostream& shown,
                std::ostream& shownErr) {
  const bool perTrack = !given.empty() && given[0] == "-tracks";
  const std::vector<std::string> arguments(given.begin() + (perTrack ? 1 : 0), given.end());
  if (arguments.size() != 4 || arguments[0] != "s" || arguments[1] != "2352" ||
      arguments[2].empty() || arguments[3].empty()) {
    shown << kUsage;
    return 1;
  }
  cdxa::DiscLog log("stripiso", cdxa::LogStart::Append, shown, shownErr);
  std::ostream& out = log.out();
  std::ostream& err = log.err();
  const std::string& imagePath = arguments[2];
  const std::string& outputPath = arguments[3];
  const std::string cuePath = CuePathFor(outputPath);
  try {
    RefuseFolder(outputPath);
    RefuseFolder(cuePath);
    cdxa::ImageFacts facts;
    try {
      facts = ReadImage(imagePath);
    } catch (const NoImage& failure) {
      std::vector<std::string> earlier = {outputPath, cuePath};
      if (perTrack) // the track files of an earlier build, as many as a disc can have, named
        for (int number = 1; number <= 99; ++number) { // as on a disc of few tracks or of many
          if (number < 10) earlier.push_back(TrackFileName(outputPath, number, 1));
          earlier.push_back(TrackFileName(outputPath, number, 99));
        }
      const std::string removed = RemoveEarlierOutputs(earlier);
      if (removed.empty()) throw;
      throw std::runtime_error(std::string(failure.what()) + "; removed " + removed +
                               " of an earlier build");
    }
    const std::vector<TrackSpan> spans = TrackSpans(facts);
    // The hashes read the image on threads of their own while the system copies it (a failure
    // waits for them in the future's end).
    std::future<cdxa::DumpDigests> hashing =
        std::async(std::launch::async | std::launch::deferred, cdxa::HashDump, TrackPieces(imagePath, facts));
    // One file of every track, or one per track; each is finished and closed, and so is the cue
    // sheet, before any of them replaces its target.
    std::vector<std::string> targets;
    if (perTrack)
      for (const TrackSpan& span : spans)
        targets.push_back(TrackFileName(outputPath, span.number, int(spans.size())));
    else
      targets.push_back(outputPath);
    for (const std::string& target : targets) RefuseFolder(target);
    std::vector<std::unique_ptr<TemporaryFile>> binaries;
    std::vector<std::string> names;
    for (size_t i = 0; i < targets.size(); ++i) {
      binaries.push_back(std::make_unique<TemporaryFile>(targets[i]));
      names.push_back(targets[i].substr(NameStart(targets[i])));
      const uint64_t first = perTrack ? spans[i].firstSector : 0;
      const uint64_t sectors = perTrack ? spans[i].sectors : facts.fileSectors();
      CopySectors(imagePath, facts, first, sectors, *binaries.back(), targets[i], out);
    }
    const cdxa::DumpDigests digests = hashing.get();
    TemporaryFile cue(cuePath);
    WriteText(cue,
              perTrack ? PerTrackCueSheetText(facts, names) : CueSheetText(facts, names.front()),
              cuePath);
    for (const auto& binary : binaries) binary->Replace();
    cue.Replace();
    const std::string tracks =
        spans.size() == 1 ? std::string() : ", " + std::to_string(spans.size()) + " tracks";
    if (perTrack)
      out << "stripiso: wrote " << targets.size() << " track files from " << targets.front()
          << " on (" << facts.fileSectors() << " sectors of 2352 bytes" << tracks << ") and "
          << cuePath << std::endl;
    else
      out << "stripiso: wrote " << outputPath << " (" << facts.fileSectors()
          << " sectors of 2352 bytes" << tracks << ") and " << cuePath << std::endl;
    ReportOnDisc(digests, {imagePath, facts, outputPath, cuePath}, out, err);
    return 0;
  } catch (const std::exception& failure) {
    err << "stripiso: " << failure.what() << std::endl;
    return 1;
  }
}

} // namespace vellisk::stripiso
