/*
 * Turns a parsed cue sheet into byte ranges of files that could be opened. PlaceCueTracks has the
 * text parsed, picks the data track, then walks the tracks in sheet order and asks Files where
 * each one lies; Files resolves a FILE line once and gives the same answer to every track under
 * it. A track ends where the next track of the same FILE line begins, or else at the file's end,
 * so a sheet of one file and a sheet of many take the same path. The first problem throws a
 * RipError, so the caller gets a complete CueDisc or none.
 */
#include "tools/ripcd/cue_disc.h"

#include "discrules/path_form.h"
#include "tools/cdxa/sector_format.h"
#include "tools/ripcd/path_names.h"
#include "tools/ripcd/rip_error.h"
#include "tools/system/tool_system.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

namespace vellisk::ripcd {

namespace fs = std::filesystem;

namespace {

// Kept 64 bits wide so that frames turned into bytes do not wrap: a time of 999:59:74 is 4499999
// frames, more than ten thousand million bytes.
constexpr uint64_t kFrame = cdxa::kRawSectorSize;

// The separator stays on the end, so a file name can be appended as it is: "rips/game.cue" gives
// "rips/". A bare name gives an empty string, and the joined name then stays bare too.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A drive letter counts only with a separator behind it: "C:\x.bin" is absolute, "C:x.bin" is not.
// The parser has refused empty names before this reads name[0].
bool IsAbsolute(const std::string& name) {
  return name[0] == '/' || name[0] == '\\' ||
         (name.size() > 2 && std::isalpha((unsigned char)name[0]) && name[1] == ':' &&
          (name[2] == '\\' || name[2] == '/'));
}

// True when the relative name climbs above the folder it is taken from.
bool LeavesFolder(const std::string& name) {
  int depth = 0;
  size_t begin = 0;
  while (begin <= name.size()) {
    size_t end = name.find_first_of("/\\", begin);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(begin, end - begin);
    if (part == "..") {
      // One step below the start is enough, even if later parts go down again: "a/../x.bin" counts
      // 1, 0, 1 and passes, while "a/../../b/x.bin" reaches -1 at its second "..".
      if (--depth < 0) return true;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    begin = end + 1;
  }
  return false;
}

// Compares byte by byte. The casts are needed because std::tolower is undefined for a negative
// char, which a byte above 0x7F can be.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
  return true;
}

struct PlacedFile {
  std::string system;
  std::string shown;
  uint64_t size = 0;
};

// Remembers what each FILE line resolved to, keyed by its line number, so the file is checked, and
// a note about it added, once per FILE line and not once per track.
class Files {
public:
  Files(const std::string& cuePath) : cuePath_(cuePath), cueName_(NameOf(cuePath)) {}

  // The returned reference points into a std::map, whose entries stay in place when others are
  // added, so it remains valid while later tracks are placed.
  const PlacedFile& Of(const CueTrack& track, std::vector<std::string>& notes) {
    const auto known = placed_.find(track.fileLine);
    if (known != placed_.end()) return known->second;
    const auto fail = [&](const std::string& what) {
      return RipError(cueName_ + ":" + std::to_string(track.fileLine) + ": " + what);
    };
    const std::string& name = track.file;
    PlacedFile file;
    if (IsAbsolute(name)) {
      file.shown = name;
      notes.push_back("track " + std::to_string(track.number) + " is read from " + name +
                      ", outside the cue sheet's folder, as the sheet names it");
    } else {
      if (LeavesFolder(name))
        throw fail("FILE \"" + name +
                   "\" lies outside the cue sheet's folder: ripcd reads the files beside the "
                   "sheet, or a file that the sheet names by an absolute path");
      file.shown = FolderOf(cuePath_) + name;
    }
    file.system = discrules::SystemPathOf(file.shown);
    // The folder is searched only when the exact name is missing, so a file spelled as in the
    // sheet wins over one that differs in case.
    if (toolsystem::LookAt(file.system).kind == toolsystem::PathKind::Missing)
      file.system = ByCase(file.system);
    toolsystem::DataFileFault fault;
    // Nothing is read through this handle; opening it makes a missing file, a folder or a device
    // fail here, where the cue sheet's line can still be named.
    toolsystem::FileHandle opened(toolsystem::OpenDataFile(file.system, fault));
    if (!opened)
      throw RipError(cuePath_ + " names " + file.shown + ", which " +
                     WhyNotOpened(file.system, fault) + " (" + cueName_ + ":" +
                     std::to_string(track.fileLine) + ")");
    file.size = toolsystem::LookAt(file.system).size;
    return placed_.emplace(track.fileLine, file).first->second;
  }

private:
  static std::string WhyNotOpened(const std::string& path, toolsystem::DataFileFault fault) {
    switch (fault) {
    case toolsystem::DataFileFault::Folder: return "is a folder, not a file";
    case toolsystem::DataFileFault::NotAFile: return "is not a regular file but a FIFO or a device";
    default: break;
    }
    if (toolsystem::LookAt(path).kind == toolsystem::PathKind::Missing) return "does not exist";
    return "cannot be opened";
  }

  // The one file of the folder whose name differs in case alone; the path as given otherwise.
  static std::string ByCase(const std::string& path) {
    const fs::path wanted(path);
    // A bare name is searched for in ".", but the match is returned bare as well, without a "./"
    // in front.
    const fs::path folder = wanted.has_parent_path() ? wanted.parent_path() : fs::path(".");
    std::error_code failed;
    std::string found;
    for (fs::directory_iterator it(folder, failed), end; !failed && it != end; it.increment(failed))
      if (SameIgnoringCase(it->path().filename().string(), wanted.filename().string())) {
        if (!found.empty()) return path; // two candidates: neither is the one meant
        found = (wanted.has_parent_path() ? folder / it->path().filename()
                                          : it->path().filename())
                    .string();
      }
    return found.empty() ? path : found;
  }

  std::string cuePath_;
  std::string cueName_;
  std::map<int, PlacedFile> placed_; // by the FILE line
};

// There are 75 frames to a second and 4500 to a minute: 4650 frames give "01:02:00".
std::string Time(uint64_t frames) {
  char text[24];
  std::snprintf(text, sizeof(text), "%02u:%02u:%02u", unsigned(frames / 4500),
                unsigned(frames / 75 % 60), unsigned(frames % 75));
  return text;
}

} // namespace

CueDisc PlaceCueTracks(const std::string& cuePath, const std::string& text) {
  const std::string cueName = NameOf(cuePath);
  const std::vector<CueTrack> tracks = ParseCueSheet(text, cueName);
  CueDisc disc;
  Files files(cuePath);
  // Points at the first MODE2/2352 track inside `tracks`, and is compared with element addresses
  // below, so `tracks` must not be changed or copied in between.
  const CueTrack* data = nullptr;
  unsigned audioTracks = 0;
  for (const CueTrack& track : tracks) {
    if (track.kind == TrackKind::Audio)
      ++audioTracks;
    else if (!data && track.kind == TrackKind::Mode2Raw)
      data = &track;
  }
  if (!data) {
    const bool audio = audioTracks == tracks.size();
    throw RipError(
        cuePath +
        (audio ? " holds audio tracks only: no PlayStation data track"
               : " holds no MODE2/2352 track: no PlayStation data track (ripcd reads raw 2352-byte "
                 "sectors)"));
  }
  if (data != &tracks.front())
    throw RipError(cueName + ":" + std::to_string(data->line) +
                   ": the data track is not the first track, as it is on a PlayStation disc");
  for (size_t i = 0; i < tracks.size(); ++i) {
    const CueTrack& track = tracks[i];
    const PlacedFile& file = files.Of(track, disc.notes);
    // Two FILE lines can resolve to the same file, and the map in Files does not merge them, so
    // the list is searched before adding.
    if (std::find(disc.files.begin(), disc.files.end(), file.system) == disc.files.end())
      disc.files.push_back(file.system);
    const CueTrack* next = i + 1 < tracks.size() && tracks[i + 1].fileLine == track.fileLine
                               ? &tracks[i + 1]
                               : nullptr;
    // The next track's firstFrame is its INDEX 00 when it has one, so a pregap belongs to the
    // track it leads into. If that index is 00:10:00, this track ends at byte 750 * 2352 =
    // 1764000.
    const uint64_t end = next ? uint64_t(next->firstFrame) * kFrame : file.size;
    const auto fail = [&](int line, const std::string& what) {
      return RipError(cueName + ":" + std::to_string(line) + ": " + what);
    };
    if (&track == data) {
      disc.dataFile = file.system;
      disc.dataShown = file.shown;
      disc.dataFirst = uint64_t(track.firstFrame) * kFrame;
      disc.dataStart = uint64_t(track.startFrame) * kFrame;
      disc.dataEnd = next ? end : 0;
      continue;
    }
    if (track.kind != TrackKind::Audio) {
      ++disc.otherTracks;
      continue;
    }
    const uint64_t start = uint64_t(track.startFrame) * kFrame;
    if (start >= file.size)
      throw fail(track.index01Line,
                 "track " + std::to_string(track.number) + "'s INDEX 01 at " +
                     Time(track.startFrame) + " lies at or past the end of " + file.shown + " (" +
                     std::to_string(file.size / kFrame) + " frames): its pregap is longer than the file");
    if (end > file.size || start > end)
      throw fail(track.line, "track " + std::to_string(track.number) + " ends past " + file.shown);
    // Only the last track under a FILE line runs to the file's end, so only there does a size that
    // is no multiple of a frame matter to the track's length.
    if (!next && file.size % kFrame != 0)
      throw fail(track.fileLine, file.shown + " holds " + std::to_string(file.size) +
                                     " bytes, not whole 2352-byte frames: it is not a raw image");
    if ((end - start) % kFrame != 0)
      throw fail(track.line, "track " + std::to_string(track.number) +
                                 " is not whole 2352-byte frames");
    // The fields for PREGAP and POSTGAP are silence that the file does not hold, so they never
    // enter the byte positions. startSector keeps its default of 0 here.
    CueAudioTrack audio;
    audio.number = track.number;
    audio.file = file.system;
    audio.shown = file.shown;
    // With INDEX 00 at 00:10:00 and INDEX 01 at 00:12:00, firstFrame is 750 and startFrame 900:
    // the pregap starts at byte 1764000, lasts 150 frames, and startAt is 2116800. Without an
    // INDEX 00 the two are equal and the pregap is 0.
    audio.pregapAt = uint64_t(track.firstFrame) * kFrame;
    audio.pregapFrames = track.startFrame - track.firstFrame;
    audio.silentPregapFrames = track.pregapFrames;
    audio.startAt = start;
    audio.frames = uint32_t((end - start) / kFrame);
    audio.postgapFrames = track.postgapFrames;
    audio.bigEndian = track.bigEndian;
    disc.audio.push_back(audio);
  }
  return disc;
}

} // namespace vellisk::ripcd
