/*
 * Moves the directories and files of an already measured layout to the sectors a list's text gives
 * them, changing their extents in place. PlaceByFileList reads the text and hands it to a
 * ListPlacer, which indexes the tree by source path and then takes the lines in order, since each
 * one moves the running sector that the next starts from. DIR lines without a path wait until the
 * whole list is read, because a later line may still name a directory. What is left goes behind
 * the end, and overlaps are looked for last, once the spans are complete. Errors are thrown as
 * DescriptionError.
 */
#include "tools/buildcd/list_layout.h"

#include "discrules/directory_extent.h"
#include "discrules/list_arithmetic.h"
#include "discrules/list_lines.h"
#include "discrules/list_placement.h"
#include "discrules/table_forms.h"
#include "discrules/table_lines.h"
#include "tools/cdxa/iso9660_records.h"
#include "tools/cdxa/sector_format.h"
#include "tools/system/tool_system.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>

namespace vellisk::buildcd {

namespace fs = std::filesystem;

namespace {

constexpr int kNotFromList = 0;

// Nothing when the file cannot be read; `problem` then says why when it is no regular file.
std::optional<std::string> ReadText(const std::string& path, std::string& problem) {
  toolsystem::DataFileFault fault;
  toolsystem::FileHandle file(toolsystem::OpenDataFile(SystemPathOf(path), fault));
  if (!file) {
    // For CannotOpen `problem` stays empty, which tells PlaceByFileList to use its own "cannot
    // read" message.
    if (fault != toolsystem::DataFileFault::CannotOpen)
      problem = toolsystem::DataFileProblem(fault, path);
    return std::nullopt;
  }
  std::string text;
  char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof(buffer), file.get())) > 0) text.append(buffer, got);
  // A read error in the middle gives nothing, not the part read so far: a list cut short would
  // place the rest of the tree elsewhere without a word.
  const bool ok = !std::ferror(file.get());
  if (!ok) return std::nullopt;
  return text;
}

// One spelling for every path of a file: absolute, normal, with the links of its folders
// followed, so ".\disc\A.BIN" of the list meets "C:\game\disc\A.BIN" of disc.ctl.
std::string KeyOf(const fs::path& path) {
  std::error_code failed;
  // weakly_canonical resolves the part of the path that exists and keeps the rest, so a missing
  // path still gets a key; the purely lexical form is the fallback when the file system reports an
  // error.
  fs::path full = fs::weakly_canonical(fs::absolute(path, failed), failed);
  if (failed) full = fs::absolute(path, failed).lexically_normal();
  return full.generic_string();
}

std::string KeyOf(const std::string& path) { return KeyOf(fs::path(SystemPathOf(path))); }

// A run of sectors that one list line claimed, with the line and text that an error message about
// it quotes.
struct Span {
  uint32_t start = 0;
  uint32_t sectors = 0;
  int line = kNotFromList;
  std::string what;
};

// Serves for a single Run: the walk, the spans and the placed marks build up from line to line. A
// refusal throws midway and leaves the layout partly moved.
class ListPlacer {
public:
  ListPlacer(const FileListReference& reference, VolumeLayout& layout)
      : reference_(reference), layout_(layout) {}

  void Run(const std::string& text) {
    IndexTree();
    placedDirectory_.assign(layout_.directories.size(), 0);
    placedFile_.assign(layout_.files.size(), 0);
    for (const discrules::ListLine& line : discrules::SplitListText(text)) Interpret(line);
    FillUnnamedSpans();
    PlaceTheRest();
    CheckOverlaps();
  }

private:
  [[noreturn]] void Fail(int line, const std::string& message) const {
    throw DescriptionError({reference_.path, line}, message);
  }

  void IndexTree() {
    // Two entries with the same source share a key; the later one then answers to the list.
    for (size_t i = 0; i < layout_.files.size(); ++i)
      fileKeys_[KeyOf(layout_.files[i].entry->source)] = i;
    // A directory is the folder of its files' sources, or the parent of its subdirectories'
    // folders, or its parent's folder and its name.
    std::vector<std::optional<fs::path>> folders(layout_.directories.size());
    std::map<const Entry*, size_t> directoryOf;
    for (size_t i = 0; i < layout_.directories.size(); ++i)
      directoryOf[layout_.directories[i].entry] = i;
    // Backwards, so that a subdirectory's folder is known before its parent asks for it. With only
    // disc/DATA/A.BIN in the tree, DATA gets disc/DATA from the file, and the root then gets disc
    // from DATA.
    for (size_t i = layout_.directories.size(); i-- > 0;) {
      for (const Entry& child : layout_.directories[i].entry->children) {
        if (folders[i]) break;
        // An audio track has no entry in directoryOf, so the lookup yields index 0, the root,
        // whose folder is still unset at this point: the track contributes nothing.
        if (!child.isDirectory && child.audioTrack == 0)
          folders[i] = fs::path(SystemPathOf(child.source)).parent_path();
        else if (folders[directoryOf[&child]])
          folders[i] = folders[directoryOf[&child]]->parent_path();
      }
    }
    // Forwards this time, parent before child, so a chain of empty directories is named from the
    // top down. The root at index 0 has no parent to take a folder from.
    for (size_t i = 1; i < layout_.directories.size(); ++i) {
      const size_t parent = layout_.directories[i].parent;
      if (!folders[i] && folders[parent])
        folders[i] = *folders[parent] / layout_.directories[i].entry->name;
    }
    for (size_t i = 0; i < layout_.directories.size(); ++i)
      if (folders[i]) directoryKeys_[KeyOf(*folders[i])] = i;
  }

  // The file or directory a path of the list names; the spelling first, then the identity.
  std::optional<size_t> Find(const std::map<std::string, size_t>& keys,
                             const std::string& path) const {
    const auto found = keys.find(KeyOf(path));
    if (found != keys.end()) return found->second;
    std::error_code failed;
    const fs::path wanted(SystemPathOf(path));
    if (!fs::exists(wanted, failed)) return std::nullopt;
    // Reached only when the spelling missed: this asks the file system about every key in turn,
    // and finds a file that goes by another name, such as a hard link.
    for (const auto& [key, index] : keys)
      if (fs::equivalent(wanted, fs::path(key), failed)) return index;
    return std::nullopt;
  }

  // The list's one walk, read strictly: a line that would put a sector where this image cannot
  // have one is refused with its line.
  discrules::LinePlacement Walk(const discrules::ListLine& line, int64_t fileBytes = 0) {
    const discrules::ListBounds bounds{layout_.firstDirectorySector, cdxa::kMaxSectors};
    // walk_ is changed by the call, so each line must be walked exactly once and in list order.
    discrules::LinePlacement placed = discrules::PlaceLine(walk_, discrules::kStrictPolicy, bounds,
                                                           line.keyword, line.argument, fileBytes);
    if (placed.response == discrules::Response::Refuse) Fail(line.line, placed.message);
    return placed;
  }

  void Interpret(const discrules::ListLine& line) {
    if (line.keyword == "SADR") {
      Walk(line);
    } else if (line.keyword == "DIR") {
      const discrules::LinePlacement placed = Walk(line);
      const uint32_t start = uint32_t(placed.first), sectors = uint32_t(placed.sectors);
      if (line.place.empty())
        unnamed_.push_back({start, sectors, line.line, "DIR " + line.argument});
      else
        PlaceNamed(line, start, sectors);
    } else if (line.keyword == "FILE") {
      const auto file = Find(fileKeys_, line.argument);
      // Checked ahead of the walk, so a repeated file is reported as such and not as whatever the
      // walk would refuse. An unknown file is walked with 0 bytes, and a refusal by the walk is
      // reported before the missing name.
      if (file) CheckNotPlaced(*file, line);
      const discrules::LinePlacement placed = Walk(line, file ? layout_.files[*file].size : 0);
      if (!file) Fail(line.line, "FILE \"" + line.argument + "\" names no file of the tree");
      PlaceFile(*file, line, uint32_t(placed.first));
    } else if (line.keyword == discrules::kTableKeyword) {
      // The table is the executable's, not the image's: read so that a line UpdateEXE would
      // skip is refused here, and otherwise passed over.
      const discrules::TableLineReading table = discrules::ReadTableLine(line.arguments);
      if (!table.place) Fail(line.line, table.problem);
    } else if (line.keyword == discrules::kEntryKeyword) {
      const discrules::EntryLineReading entry = discrules::ReadEntryLine(line.arguments);
      if (!entry.entry) Fail(line.line, entry.problem);
    } else if (line.keyword == discrules::kTableAtKeyword) {
      // A table in a file of the tree: written there before buildcd reads the tree.
      const discrules::TableFormReading table = discrules::ReadTableAtLine(line.arguments);
      if (!table.form) Fail(line.line, table.problem);
    }
  }

  // A path is tried as a file first, then as a directory. The file must fit the reservation: DIR
  // 64 gives 64 * 64 = 4096 bytes, 2 sectors, so a file of 3 sectors is refused.
  void PlaceNamed(const discrules::ListLine& line, uint32_t start, uint32_t sectors) {
    if (const auto file = Find(fileKeys_, line.place)) {
      if (layout_.files[*file].sectors > sectors)
        Fail(line.line, "\"" + line.place + "\" takes " +
                            std::to_string(layout_.files[*file].sectors) + " sectors; DIR " +
                            line.argument + " gives it " + std::to_string(sectors) +
                            FittingCount(layout_.files[*file].sectors));
      CheckNotPlaced(*file, line);
      PlaceFile(*file, line, start);
      return;
    }
    const auto directory = Find(directoryKeys_, line.place);
    if (!directory)
      Fail(line.line, "DIR " + line.argument + " \"" + line.place +
                          "\" names no directory or file of the tree");
    PlaceDirectory(*directory, start, sectors, line.line, line.place);
  }

  // The fix, written as the line to put in the list: the DIR count whose reservation is `sectors`.
  static std::string FittingCount(uint32_t sectors) {
    return ": DIR " + std::to_string(discrules::DirCountOfSectors(sectors)) + " fits";
  }

  // DIR's argument is its count, so its path is in `place`; FILE's argument is the path itself.
  static const std::string& PathOf(const discrules::ListLine& line) {
    return line.keyword == "FILE" ? line.argument : line.place;
  }

  void CheckNotPlaced(size_t index, const discrules::ListLine& line) const {
    if (placedFile_[index] != 0)
      Fail(line.line, "\"" + PathOf(line) + "\" is placed twice; line " +
                          std::to_string(placedFile_[index]) + " placed it first");
  }

  void PlaceFile(size_t index, const discrules::ListLine& line, uint32_t start) {
    LaidOutFile& file = layout_.files[index];
    placedFile_[index] = line.line;
    // An empty file gets extent 0 and no span, but still counts as placed, so a second line for it
    // is refused and PlaceTheRest passes it by.
    file.extent = file.size == 0 ? 0 : start;
    // The span is the file's own sectors, not the whole reservation a DIR line may have made for
    // it.
    if (file.sectors > 0) spans_.push_back({start, file.sectors, line.line, PathOf(line)});
  }

  void PlaceDirectory(size_t index, uint32_t start, uint32_t sectors, int line,
                      const std::string& what) {
    LaidOutDirectory& directory = layout_.directories[index];
    const std::string name =
        index == 0 ? "the root directory" : "directory " + directory.entry->name;
    if (placedDirectory_[index] != 0)
      Fail(line, "\"" + what + "\" is placed twice; line " +
                     std::to_string(placedDirectory_[index]) + " placed it first");
    // The records as they are written decide, not the 64 bytes an entry that the rule counts.
    const uint32_t needed =
        discrules::DirectoryExtentSectors(WrittenIdentifierLengths(*directory.entry));
    if (needed > sectors)
      Fail(line, name + " needs " + std::to_string(needed) + " sectors for its " +
                     std::to_string(directory.entry->children.size() + 2) +
                     " records; the line gives it " + std::to_string(sectors) +
                     FittingCount(needed));
    placedDirectory_[index] = line;
    directory.extent = start;
    directory.sectors =
        sectors; // the whole reservation: its record gives the length the list counted
    spans_.push_back({start, sectors, line, what});
  }

  void FillUnnamedSpans() {
    // `next` only moves forward: PlaceDirectory marks the directory as placed, so the following
    // span skips it. If no line names the root, the first DIR line without a path holds the root.
    size_t next = 0;
    for (const Span& span : unnamed_) {
      while (next < layout_.directories.size() && placedDirectory_[next] != 0) ++next;
      if (next == layout_.directories.size()) break; // the rest are gaps
      PlaceDirectory(next, span.start, span.sectors, span.line, span.what);
    }
  }

  void PlaceTheRest() {
    // The running sector alone is not the end, since a SADR may go back: after a span ending at
    // 300, SADR 200 and a file of 10 sectors leave it at 210, and the end must stay 300. It is
    // signed, hence the clamp to 0.
    uint32_t end = std::max<uint32_t>(layout_.firstDirectorySector,
                                      uint32_t(std::max<int32_t>(walk_.runningSector, 0)));
    for (const Span& span : spans_) end = std::max(end, span.start + span.sectors);
    // Gaps count as well, so nothing unnamed is put into one at the end of the list.
    for (const Span& span : unnamed_) end = std::max(end, span.start + span.sectors);
    const auto advance = [&](uint32_t sectors) {
      const uint32_t start = end;
      // Added in 64 bits so the sum cannot wrap round below the limit. No list line is to blame
      // here, so the error names the description's line.
      if (uint64_t(end) + sectors > cdxa::kMaxSectors)
        throw DescriptionError(reference_.origin, "the volume grows past what a disc can address");
      end += sectors;
      return start;
    };
    // These need no span for the overlap check, as each starts at or after the end of everything
    // placed before it.
    for (size_t i = 0; i < layout_.directories.size(); ++i)
      if (placedDirectory_[i] == 0)
        layout_.directories[i].extent = advance(layout_.directories[i].sectors);
    for (size_t i = 0; i < layout_.files.size(); ++i)
      if (placedFile_[i] == 0) {
        LaidOutFile& file = layout_.files[i];
        file.extent = file.size == 0 ? 0 : advance(file.sectors);
      }
    layout_.volumeSectors = end;
    layout_.firstFileSector = end;
    // Empty files are left out because their extent of 0 would become the minimum. With no file
    // holding data, firstFileSector equals volumeSectors.
    for (const auto& file : layout_.files)
      if (file.size > 0) layout_.firstFileSector = std::min(layout_.firstFileSector, file.extent);
  }

  void CheckOverlaps() {
    std::vector<Span> spans = spans_;
    std::stable_sort(spans.begin(), spans.end(),
                     [](const Span& a, const Span& b) { return a.start < b.start; });
    // Once sorted by start, comparing neighbours is enough: if each span begins at or after the
    // end of the one before, no two can meet. Gaps are not among the spans, so a line may go back
    // and put something in one.
    for (size_t i = 1; i < spans.size(); ++i) {
      const Span& before = spans[i - 1];
      const Span& after = spans[i];
      if (after.start >= before.start + before.sectors) continue;
      const Span& later = after.line > before.line ? after : before;
      const Span& earlier = &later == &after ? before : after;
      Fail(later.line, "\"" + later.what + "\" would lie at sector " + std::to_string(later.start) +
                           ", where \"" + earlier.what + "\" (line " +
                           std::to_string(earlier.line) + ") lies: two on one sector");
    }
  }

  const FileListReference& reference_;
  VolumeLayout& layout_;
  std::map<std::string, size_t> fileKeys_, directoryKeys_;
  std::vector<int> placedDirectory_, placedFile_; // the line that placed each, 0 for none yet
  std::vector<Span> spans_;                       // placed by the list, for the overlap check
  std::vector<Span> unnamed_;                     // DIR lines without a path
  discrules::ListWalk walk_;
};

} // namespace

bool ReadFileListLine(const DescriptionLine& line, FileListReference& reference) {
  if (line.keyword != "FileList" && line.keyword != "OptionalFileList") return false;
  // An empty path means no list so far, so a second line is refused even when either of them is
  // optional.
  if (!reference.path.empty())
    throw DescriptionError(line.origin, "a second file list: the track has one layout");
  reference.path = PathArgument(line);
  reference.optional = line.keyword == "OptionalFileList";
  reference.origin = line.origin;
  return true;
}

void PlaceByFileList(const FileListReference& reference, VolumeLayout& layout) {
  if (reference.path.empty()) return;
  std::error_code failed;
  // Optional covers only absence: a list that exists but cannot be read is still an error below.
  if (reference.optional && !fs::exists(fs::path(SystemPathOf(reference.path)), failed)) return;
  std::string problem;
  const auto text = ReadText(reference.path, problem);
  if (!text)
    throw DescriptionError(reference.origin,
                           problem.empty() ? "cannot read the file list \"" + reference.path + "\""
                                           : "the file list " + problem);
  ListPlacer(reference, layout).Run(*text);
}

} // namespace vellisk::buildcd
