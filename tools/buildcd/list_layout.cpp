#include "tools/buildcd/list_layout.h"

#include "tools/buildcd/file_list_lines.h"
#include "tools/cdxa/data_file.h"
#include "tools/cdxa/directory_extent.h"
#include "tools/cdxa/iso9660_records.h"
#include "tools/cdxa/sector_format.h"
#include "tools/cdxa/tool_paths.h"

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
  cdxa::DataFileFault fault;
  std::FILE* file = cdxa::OpenDataFile(SystemPathOf(path), fault);
  if (!file) {
    if (fault != cdxa::DataFileFault::CannotOpen) problem = cdxa::DataFileProblem(fault, path);
    return std::nullopt;
  }
  std::string text;
  char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) text.append(buffer, got);
  const bool ok = !std::ferror(file);
  std::fclose(file);
  if (!ok) return std::nullopt;
  return text;
}

// One spelling for every path of a file: absolute, normal, with the links of its folders
// followed, so ".\disc\A.BIN" of the list meets "C:\game\disc\A.BIN" of disc.ctl.
std::string KeyOf(const fs::path& path) {
  std::error_code failed;
  fs::path full = fs::weakly_canonical(fs::absolute(path, failed), failed);
  if (failed) full = fs::absolute(path, failed).lexically_normal();
  return full.generic_string();
}

std::string KeyOf(const std::string& path) { return KeyOf(fs::path(SystemPathOf(path))); }

// A number as "%d" reads it: blanks, a sign, digits; 0 when there is none.
bool NumberOf(const std::string& word, long long& value) {
  value = 0;
  size_t at = 0;
  while (at < word.size() && (word[at] == ' ' || word[at] == '\t')) ++at;
  bool negative = false;
  if (at < word.size() && (word[at] == '-' || word[at] == '+')) negative = word[at++] == '-';
  const size_t digits = at;
  while (at < word.size() && word[at] >= '0' && word[at] <= '9' && value < (1LL << 40))
    value = value * 10 + (word[at++] - '0');
  if (negative) value = -value;
  return at > digits;
}

struct Span {
  uint32_t start = 0;
  uint32_t sectors = 0;
  int line = kNotFromList;
  std::string what;
};

class ListPlacer {
public:
  ListPlacer(const FileListReference& reference, VolumeLayout& layout)
      : reference_(reference), layout_(layout) {}

  void Run(const std::string& text) {
    IndexTree();
    placedDirectory_.assign(layout_.directories.size(), 0);
    placedFile_.assign(layout_.files.size(), 0);
    for (const FileListLine& line : SplitFileList(text)) Interpret(line);
    FillUnnamedSpans();
    PlaceTheRest();
    CheckOverlaps();
  }

private:
  [[noreturn]] void Fail(int line, const std::string& message) const {
    throw DescriptionError({reference_.path, line}, message);
  }

  void IndexTree() {
    for (size_t i = 0; i < layout_.files.size(); ++i)
      fileKeys_[KeyOf(layout_.files[i].entry->source)] = i;
    // A directory is the folder of its files' sources, or the parent of its subdirectories'
    // folders, or its parent's folder and its name.
    std::vector<std::optional<fs::path>> folders(layout_.directories.size());
    std::map<const Entry*, size_t> directoryOf;
    for (size_t i = 0; i < layout_.directories.size(); ++i)
      directoryOf[layout_.directories[i].entry] = i;
    for (size_t i = layout_.directories.size(); i-- > 0;) {
      for (const Entry& child : layout_.directories[i].entry->children) {
        if (folders[i]) break;
        if (!child.isDirectory)
          folders[i] = fs::path(SystemPathOf(child.source)).parent_path();
        else if (folders[directoryOf[&child]])
          folders[i] = folders[directoryOf[&child]]->parent_path();
      }
    }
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
    for (const auto& [key, index] : keys)
      if (fs::equivalent(wanted, fs::path(key), failed)) return index;
    return std::nullopt;
  }

  void Interpret(const FileListLine& line) {
    if (line.keyword == "SADR") {
      long long sector = 0;
      if (!NumberOf(line.argument, sector)) {
        if (!started_) Fail(line.line, "SADR needs the number of the sector where the list begins");
        running_ = start_;
        return;
      }
      if (sector < layout_.firstDirectorySector)
        Fail(line.line, "SADR " + std::to_string(sector) +
                            " lies in the path tables, which end before sector " +
                            std::to_string(layout_.firstDirectorySector));
      start_ = running_ = sector;
      started_ = true;
    } else if (line.keyword == "DIR") {
      long long count = 0;
      NumberOf(line.argument, count);
      if (count < 0)
        Fail(line.line, "DIR " + line.argument + " reserves a negative count of entries");
      Begin(line);
      const uint32_t sectors = cdxa::BlocksFor(uint64_t(count) * kBytesPerDirectoryEntry);
      if (line.place.empty())
        unnamed_.push_back({Advance(sectors, line), sectors, line.line, "DIR " + line.argument});
      else
        PlaceNamed(line, sectors);
    } else if (line.keyword == "FILE") {
      Begin(line);
      const auto file = Find(fileKeys_, line.argument);
      if (!file) Fail(line.line, "FILE \"" + line.argument + "\" names no file of the tree");
      PlaceFile(*file, line, layout_.files[*file].sectors);
    }
  }

  void Begin(const FileListLine& line) const {
    if (!started_)
      Fail(line.line, line.keyword + " before SADR: the list says first where it begins");
  }

  uint32_t Advance(uint32_t sectors, const FileListLine& line) {
    const long long start = running_;
    running_ += sectors;
    if (running_ > cdxa::kMaxSectors)
      Fail(line.line, "the list reaches sector " + std::to_string(running_) +
                          ", more than a disc can address");
    return uint32_t(start);
  }

  void PlaceNamed(const FileListLine& line, uint32_t sectors) {
    if (const auto file = Find(fileKeys_, line.place)) {
      if (layout_.files[*file].sectors > sectors)
        Fail(line.line, "\"" + line.place + "\" takes " +
                            std::to_string(layout_.files[*file].sectors) + " sectors; DIR " +
                            line.argument + " gives it " + std::to_string(sectors));
      PlaceFile(*file, line, sectors);
      return;
    }
    const auto directory = Find(directoryKeys_, line.place);
    if (!directory)
      Fail(line.line, "DIR " + line.argument + " \"" + line.place +
                          "\" names no directory or file of the tree");
    PlaceDirectory(*directory, Advance(sectors, line), sectors, line.line, line.place);
  }

  void PlaceFile(size_t index, const FileListLine& line, uint32_t sectors) {
    LaidOutFile& file = layout_.files[index];
    const std::string& path = line.keyword == "FILE" ? line.argument : line.place;
    if (placedFile_[index] != 0)
      Fail(line.line, "\"" + path + "\" is placed twice; line " +
                          std::to_string(placedFile_[index]) + " placed it first");
    placedFile_[index] = line.line;
    const uint32_t start = Advance(sectors, line);
    file.extent = file.size == 0 ? 0 : start;
    if (file.sectors > 0) spans_.push_back({start, file.sectors, line.line, path});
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
        cdxa::DirectoryExtentSectors(WrittenIdentifierLengths(*directory.entry));
    if (needed > sectors)
      Fail(line, name + " needs " + std::to_string(needed) + " sectors for its " +
                     std::to_string(directory.entry->children.size() + 2) +
                     " records; the line gives it " + std::to_string(sectors));
    placedDirectory_[index] = line;
    directory.extent = start;
    directory.sectors =
        sectors; // the whole reservation: its record gives the length the list counted
    spans_.push_back({start, sectors, line, what});
  }

  void FillUnnamedSpans() {
    size_t next = 0;
    for (const Span& span : unnamed_) {
      while (next < layout_.directories.size() && placedDirectory_[next] != 0) ++next;
      if (next == layout_.directories.size()) break; // the rest are gaps
      PlaceDirectory(next, span.start, span.sectors, span.line, span.what);
    }
  }

  void PlaceTheRest() {
    uint32_t end = std::max<uint32_t>(layout_.firstDirectorySector,
                                      uint32_t(std::max<long long>(running_, 0)));
    for (const Span& span : spans_) end = std::max(end, span.start + span.sectors);
    for (const Span& span : unnamed_) end = std::max(end, span.start + span.sectors);
    const auto advance = [&](uint32_t sectors) {
      const uint32_t start = end;
      if (uint64_t(end) + sectors > cdxa::kMaxSectors)
        throw DescriptionError(reference_.origin, "the volume grows past what a disc can address");
      end += sectors;
      return start;
    };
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
    for (const auto& file : layout_.files)
      if (file.size > 0) layout_.firstFileSector = std::min(layout_.firstFileSector, file.extent);
  }

  void CheckOverlaps() {
    std::vector<Span> spans = spans_;
    std::stable_sort(spans.begin(), spans.end(),
                     [](const Span& a, const Span& b) { return a.start < b.start; });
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
  bool started_ = false;
  long long start_ = 0;
  long long running_ = 0;
};

} // namespace

bool ReadFileListLine(const DescriptionLine& line, FileListReference& reference) {
  if (line.keyword != "FileList" && line.keyword != "OptionalFileList") return false;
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
