// The grammar, one block per function:
//   Disc CDROMXA_PSX / CatalogNumber / LeadIn XA..EndTrack / Track XA..EndTrack /
//   Track AUDIO..EndTrack (none or more) / LeadOut XA..EndTrack / EndDisc
//   Track AUDIO: Pregap n, PregapSource PATH, Source PATH, PostGap n, and Record PATH lines
//   Track: Pause n, Volume ISO9660..EndVolume, then Empty n and PostGap n
//   Volume: SystemArea PATH, PrimaryVolume..EndPrimaryVolume
//   PrimaryVolume: the identifiers, Lpath, OptionalLpath, Mpath, OptionalMpath, Hierarchy..EndHierarchy
//   Hierarchy and Directory NAME..EndDirectory: attribute lines, Directory blocks, File blocks
//   File NAME..EndFile: attribute lines, Source PATH or XASource PATH
#include "tools/buildcd/description_reader.h"

#include "tools/buildcd/description_lines.h"
#include "tools/cdxa/disc_names.h"
#include "tools/buildcd/kept_layout.h"
#include "tools/buildcd/list_layout.h"
#include "tools/cdxa/iso9660_records.h"
#include "tools/cdxa/sector_format.h"

#include <set>

namespace vellisk::buildcd {

namespace {

struct PermissionWord {
  const char* word;
  uint16_t bit;
};
constexpr PermissionWord kPermissionWords[] = {
    {"Owner_Read", cdxa::kXaOwnerRead}, {"Owner_Execute", cdxa::kXaOwnerExecute},
    {"Group_Read", cdxa::kXaGroupRead}, {"Group_Execute", cdxa::kXaGroupExecute},
    {"World_Read", cdxa::kXaWorldRead}, {"World_Execute", cdxa::kXaWorldExecute},
};

// The pointer to member lets one loop in Primary check and store all six identifiers; size is the
// most characters that the field may hold.
struct IdentifierField {
  const char* keyword;
  std::string VolumeDescription::*field;
  size_t size;
};
const IdentifierField kIdentifierFields[] = {
    {"SystemIdentifier", &VolumeDescription::systemIdentifier, 32},
    {"VolumeIdentifier", &VolumeDescription::volumeIdentifier, 32},
    {"VolumeSetIdentifier", &VolumeDescription::volumeSetIdentifier, 128},
    {"PublisherIdentifier", &VolumeDescription::publisherIdentifier, 128},
    {"DataPreparerIdentifier", &VolumeDescription::dataPreparerIdentifier, 128},
    {"ApplicationIdentifier", &VolumeDescription::applicationIdentifier, 128},
};

[[noreturn]] void Fail(const DescriptionLine& line, const std::string& message) {
  throw DescriptionError(line.origin, message);
}

// Counts the words after the keyword. Callers run it before they touch words[0], which would not
// exist on a line without an argument.
void ExpectWords(const DescriptionLine& line, size_t count) {
  if (line.words.size() != count)
    Fail(line, line.keyword + (count == 0 ? " takes no argument"
                                          : " takes " + std::to_string(count) +
                                                (count == 1 ? " argument" : " arguments")));
}

void ExpectWord(const DescriptionLine& line, const char* word) {
  ExpectWords(line, 1);
  if (line.words[0] != word)
    Fail(line, line.keyword + " " + line.words[0] + " is not supported; write " + line.keyword +
                   " " + word);
}

uint32_t Count(const DescriptionLine& line) {
  ExpectWords(line, 1);
  const std::string& word = line.words[0];
  // Nine digits are at most 999,999,999, which fits 32 bits, so neither stoul nor the cast below
  // can overflow. The digit test also refuses signs, which stoul would accept.
  if (word.empty() || word.size() > 9 || word.find_first_not_of("0123456789") != std::string::npos)
    Fail(line, line.keyword + " needs a count of sectors, not \"" + word + "\"");
  const uint32_t count = uint32_t(std::stoul(word));
  if (count > cdxa::kMaxSectors)
    Fail(line, line.keyword + " " + word + " is more than a disc holds");
  return count;
}

// A recursive descent over the flat list of lines, with at_ as the one cursor. Each block method
// is handed its opening line, already taken, and returns with the cursor just past its end line.
// Blocks hold references to their opening lines while inner blocks are read, so lines_ must not
// change once the parser is built.
class Parser {
public:
  Parser(std::vector<DescriptionLine> lines, std::string file)
      : lines_(std::move(lines)), file_(std::move(file)) {}

  DiscDescription Disc() {
    const DescriptionLine* first = Next();
    if (!first)
      throw DescriptionError({file_, 0},
                             "the description is empty; it begins with Disc CDROMXA_PSX");
    if (first->keyword != "Disc")
      Fail(*first, "the description begins with Disc CDROMXA_PSX, not " + first->keyword);
    ExpectWord(*first, "CDROMXA_PSX");
    DiscDescription disc;
    bool haveTrack = false;
    bool haveLeadOut = false;
    Block(*first, "EndDisc", "the Disc", [&](const DescriptionLine& line) {
      if (line.keyword == "CatalogNumber") {
        ExpectWords(line, 1);
        const std::string& digits = line.words[0];
        if (digits.size() != 13 || digits.find_first_not_of("0123456789") != std::string::npos)
          Fail(line, "CatalogNumber needs 13 digits");
        disc.catalog = digits;
      } else if (line.keyword == "LeadIn") {
        ExpectWord(line, "XA");
        disc.leadInSectors = Gap(line);
      } else if (line.keyword == "LeadOut") {
        ExpectWord(line, "XA");
        disc.leadOutSectors = Gap(line);
        // Only the exact form "Track AUDIO" is taken here. Any other Track line, one without a
        // word included, falls to the branch below, where ExpectWord names what is wrong with it.
        haveLeadOut = true;
      } else if (line.keyword == "Track" && line.words.size() == 1 && line.words[0] == "AUDIO") {
        if (!haveTrack || haveLeadOut)
          Fail(line, "a Track AUDIO stands after the data track (Track XA) and before LeadOut");
        if (disc.audioTracks.size() == cdxa::kMaxAudioTracks)
          Fail(line, "a 99th audio track: a disc holds 99 tracks, the data track the first");
        disc.audioTracks.push_back(AudioTrack(line));
      } else if (line.keyword == "Track") {
        ExpectWord(line, "XA");
        if (haveTrack) Fail(line, "a second Track: the disc holds one data track");
        Track(line, disc);
        haveTrack = true;
      } else {
        return false;
      }
      return true;
    });
    // What is required can be checked only once the block has closed, so the message points at the
    // Disc line, there being no line of the missing track to name.
    if (!haveTrack) Fail(*first, "the Disc has no Track XA");
    if (const DescriptionLine* after = Next()) Fail(*after, "text after EndDisc");
    return disc;
  }

private:
  const DescriptionLine* Next() { return at_ < lines_.size() ? &lines_[at_++] : nullptr; }

  // Runs `item` on every line up to the end keyword; `item` returns false for a keyword it does
  // not know. The end of an enclosing block, or of the text, means this block was left open.
  void Block(const DescriptionLine& opening, const char* end, const std::string& what,
             const std::function<bool(const DescriptionLine&)>& item) {
    // An item that opens an inner block reads it to its end before it returns, so this loop sees
    // only the lines of its own level.
    while (const DescriptionLine* line = Next()) {
      if (line->keyword == end) {
        ExpectWords(*line, 0);
        return;
      }
      if (item(*line)) continue;
      // If a Directory lacks its EndDirectory, its block meets EndHierarchy, which its item does
      // not know. Breaking out here blames the Directory line that was left open instead of
      // calling EndHierarchy an unknown keyword.
      if (line->keyword.compare(0, 3, "End") == 0) break;
      Fail(*line, "unknown keyword \"" + line->keyword + "\" in " + what);
    }
    Fail(opening, what + " has no " + end);
  }

  // Reads the body of LeadIn and LeadOut, where Empty is the only keyword. Several Empty lines add
  // up, and a block without one gives 0 sectors.
  uint32_t Gap(const DescriptionLine& opening) {
    uint64_t sectors = 0;
    Block(opening, "EndTrack", "the " + opening.keyword, [&](const DescriptionLine& line) {
      if (line.keyword != "Empty") return false;
      AddCount(line, "the " + opening.keyword, sectors);
      return true;
    });
    return uint32_t(sectors);
  }

  // Counts add up in 64 bits, and the sum is refused at the line where it passes what a disc
  // can address: thousands of Empty lines must not wrap around to a small image.
  static void AddCount(const DescriptionLine& line, const std::string& block, uint64_t& sum) {
    // The sum was within kMaxSectors after the line before, and Count returns no more than
    // kMaxSectors, so this addition cannot wrap in 64 bits.
    sum += Count(line);
    if (sum > cdxa::kMaxSectors)
      Fail(line, "the Empty lines of " + block + " add up to " + std::to_string(sum) +
                     " sectors, more than a disc can address");
  }

  // Fills the data track's part of the description. The flags enforce the order Pause, Volume,
  // Empty, PostGap, of which only the Volume is required. A line that is none of these is offered
  // to ReadFileListLine and then to ReadKeepLine, and it is an unknown keyword only when both
  // return false.
  void Track(const DescriptionLine& opening, DiscDescription& disc) {
    disc.trackOrigin = opening.origin;
    bool haveVolume = false;
    bool havePostGap = false;
    uint64_t empty = 0;
    Block(opening, "EndTrack", "the Track", [&](const DescriptionLine& line) {
      // Tested before the keyword is looked at, so a second PostGap, a file list line or a keep
      // line after PostGap is refused too. EndTrack never comes here, because Block handles it
      // first.
      if (havePostGap) Fail(line, "PostGap ends the track; nothing but EndTrack follows it");
      if (line.keyword == "Pause") {
        if (haveVolume) Fail(line, "Pause comes before the Volume");
        disc.pauseSectors = Count(line);
        // The line may be left out, since pauseSectors starts at 150; when it is given, it can
        // only confirm that value.
        if (disc.pauseSectors != cdxa::kFirstTrackPause)
          Fail(line, "the first track's Pause is 150 sectors (two seconds)");
      } else if (line.keyword == "Volume") {
        ExpectWord(line, "ISO9660");
        if (haveVolume) Fail(line, "a second Volume: the track holds one");
        Volume(line, disc.volume);
        haveVolume = true;
      } else if (line.keyword == "Empty") {
        if (!haveVolume)
          Fail(line, "Empty before the Volume: the volume begins the track at sector 0");
        AddCount(line, "the Track", empty);
        // Holds the running sum, not this line's count: Empty 100 followed by Empty 50 leaves 150.
        disc.emptySectors = uint32_t(empty);
      } else if (line.keyword == "PostGap") {
        if (!haveVolume) Fail(line, "PostGap before the Volume");
        disc.postGapSectors = Count(line);
        havePostGap = true;
      } else if (ReadFileListLine(line, disc.fileList) || ReadKeepLine(line, disc.keep)) {
      } else {
        return false;
      }
      return true;
    });
    if (!haveVolume) Fail(opening, "the Track has no Volume ISO9660");
  }

  // Pregap n, PregapSource PATH, Source PATH, PostGap n, in this order; Source is required.
  AudioTrackDescription AudioTrack(const DescriptionLine& opening) {
    AudioTrackDescription track;
    track.origin = opening.origin;
    int stage = 0; // what has been read: 1 Pregap, 2 PregapSource, 3 Source, 4 PostGap
    const auto next = [&](const DescriptionLine& line, int at, const char* after) {
      // A stage may be skipped but not repeated or gone back to. Source after Pregap moves from 1
      // to 3 and passes; Pregap after Source finds stage 3 >= 1 and fails.
      if (stage >= at) Fail(line, line.keyword + " stands " + after + " in a Track AUDIO");
      stage = at;
    };
    Block(opening, "EndTrack", "the Track AUDIO", [&](const DescriptionLine& line) {
      if (line.keyword == "Pregap") {
        next(line, 1, "once, first,");
        track.pregapSectors = Count(line);
      } else if (line.keyword == "PregapSource") {
        next(line, 2, "once, after Pregap,");
        track.pregapSource = PathArgument(line);
        track.pregapSourceOrigin = line.origin;
      } else if (line.keyword == "Source") {
        next(line, 3, "once, before PostGap,");
        track.source = PathArgument(line);
        track.sourceOrigin = line.origin;
      } else if (line.keyword == "PostGap") {
        next(line, 4, "once, last,");
        track.postGapSectors = Count(line);
      } else if (line.keyword == "Record") {
        // Record lines take no part in the stages: they may stand anywhere in the block, in any
        // number, and keep the line they came from for later messages.
        track.records.emplace_back(PathArgument(line), line.origin);
      } else {
        return false;
      }
      return true;
    });
    if (track.source.empty()) Fail(opening, "the Track AUDIO has no Source");
    // The stages forbid a Pregap after PregapSource, so a count of 0 here means that Pregap was
    // left out or given as 0. Either way the file would have no sectors to fill.
    if (!track.pregapSource.empty() && track.pregapSectors == 0)
      throw DescriptionError(track.pregapSourceOrigin, "PregapSource needs a Pregap of its sectors");
    return track;
  }

  void Volume(const DescriptionLine& opening, VolumeDescription& volume) {
    volume.origin = opening.origin;
    bool havePrimary = false;
    Block(opening, "EndVolume", "the Volume", [&](const DescriptionLine& line) {
      if (line.keyword == "SystemArea") {
        // A non-empty path is a reliable sign of an earlier SystemArea line, because PathArgument
        // throws rather than return an empty one.
        if (!volume.systemArea.empty()) Fail(line, "SystemArea given twice");
        volume.systemArea = PathArgument(line);
        volume.systemAreaOrigin = line.origin;
      } else if (line.keyword == "PrimaryVolume") {
        ExpectWords(line, 0);
        if (havePrimary) Fail(line, "a second PrimaryVolume");
        Primary(line, volume);
        havePrimary = true;
      } else {
        return false;
      }
      return true;
    });
    if (!havePrimary) Fail(opening, "the Volume has no PrimaryVolume");
  }

  void Primary(const DescriptionLine& opening, VolumeDescription& volume) {
    bool haveHierarchy = false;
    // The keywords seen are remembered here because the values cannot tell: an identifier may be
    // given as an empty text in quotes, and a second line would then go unnoticed.
    std::set<std::string> given;
    Block(opening, "EndPrimaryVolume", "the PrimaryVolume", [&](const DescriptionLine& line) {
      for (const auto& field : kIdentifierFields) {
        if (line.keyword != field.keyword) continue;
        if (!given.insert(line.keyword).second) Fail(line, line.keyword + " given twice");
        if (line.words.size() != 1)
          Fail(line, line.keyword + " takes one word or one text in double quotes");
        const std::string& value = line.words[0];
        if (value.size() > field.size)
          Fail(line, line.keyword + " holds " + std::to_string(value.size()) + " characters; " +
                         std::to_string(field.size) + " fit");
        // Passes the bytes from space to "~", lower case included. Control bytes and DEL are
        // refused as well as anything above ASCII, so a UTF-8 accented letter fails at its first
        // byte.
        for (char c : value)
          if ((unsigned char)c < 0x20 || (unsigned char)c > 0x7E)
            Fail(line, line.keyword + " holds a character outside ASCII");
        volume.*field.field = value;
        return true;
      }
      // Picks the flag that the keyword sets; null means that the line is not a path table line.
      // Giving one of these lines twice changes nothing.
      bool* table = line.keyword == "Lpath"           ? &volume.lpath
                    : line.keyword == "OptionalLpath" ? &volume.optionalLpath
                    : line.keyword == "Mpath"         ? &volume.mpath
                    : line.keyword == "OptionalMpath" ? &volume.optionalMpath
                                                      : nullptr;
      if (table) {
        ExpectWords(line, 0);
        *table = true;
      } else if (line.keyword == "Hierarchy") {
        ExpectWords(line, 0);
        if (haveHierarchy) Fail(line, "a second Hierarchy");
        volume.root.isDirectory = true;
        volume.root.origin = line.origin;
        // The root is level 1 and its path is empty, so its children get paths without a leading
        // slash.
        Contents(line, "EndHierarchy", "the Hierarchy", volume.root, 1, "");
        haveHierarchy = true;
      } else {
        return false;
      }
      return true;
    });
    if (!haveHierarchy) Fail(opening, "the PrimaryVolume has no Hierarchy");
    // Only the two plain tables are required; OptionalLpath and OptionalMpath do not stand in for
    // them.
    if (!volume.lpath || !volume.mpath)
      Fail(opening, "the PrimaryVolume needs Lpath and Mpath: readers look for both path tables");
  }

  // Attribute lines change `attributes`; false for any other keyword.
  static bool Attribute(const DescriptionLine& line, EntryAttributes& attributes) {
    // Words apply from left to right, so of two that contradict each other the last one holds.
    if (line.keyword == "Attributes") {
      if (line.words.empty()) Fail(line, "Attributes needs Hidden or NotHidden");
      for (const auto& word : line.words) {
        if (word == "Hidden")
          attributes.hidden = true;
        else if (word == "NotHidden")
          attributes.hidden = false;
        else
          Fail(line, "unknown attribute \"" + word + "\"; Attributes takes Hidden or NotHidden");
      }
    } else if (line.keyword == "XAFileAttributes") {
      if (line.words.empty())
        Fail(line, "XAFileAttributes needs Form1 or Form2 and Data, Audio or Video");
      // Form and type are separate settings, and a word changes only its own. "XAFileAttributes
      // Form2" keeps the type that was in force, such as Audio from the enclosing directory.
      for (const auto& word : line.words) {
        if (word == "Form1")
          attributes.form2 = false;
        else if (word == "Form2")
          attributes.form2 = true;
        else if (word == "Data")
          attributes.sectorType = cdxa::kSubmodeData;
        else if (word == "Audio")
          attributes.sectorType = cdxa::kSubmodeAudio;
        else if (word == "Video")
          attributes.sectorType = cdxa::kSubmodeVideo;
        else
          Fail(line, "unknown attribute \"" + word +
                         "\"; XAFileAttributes takes Form1, Form2, Data, Audio, Video");
      }
    } else if (line.keyword == "XAFilePermissions") {
      // Starts from no permissions, so the line replaces the inherited set instead of adding to
      // it: "Owner_Read World_Read" leaves just those two bits, and a line without words clears
      // them all.
      uint16_t permissions = 0;
      for (const auto& word : line.words) {
        bool known = false;
        for (const auto& entry : kPermissionWords)
          if (word == entry.word) {
            permissions |= entry.bit;
            known = true;
          }
        if (!known) Fail(line, "unknown permission \"" + word + "\"");
      }
      attributes.permissions = permissions;
    } else if (line.keyword == "XAVideoAttributes" || line.keyword == "XAAudioAttributes") {
      // A stream sector keeps its own sub-header and coding byte; nothing else is offered.
      ExpectWord(line, "ApplicationSpecific");
    } else {
      return false;
    }
    return true;
  }

  // `level` counts the directory's place in the hierarchy, the root being level 1; `path` is its
  // path on the disc ("A/B", empty for the root).
  void Contents(const DescriptionLine& opening, const char* end, const std::string& what,
                Entry& directory, int level, const std::string& path) {
    // One set for files and directories together, since both share the directory's name space. It
    // holds a file's identifier rather than its written name, so two spellings that give the same
    // identifier clash.
    std::set<std::string> names;
    Block(opening, end, what, [&](const DescriptionLine& line) {
      if (Attribute(line, directory.attributes)) return true;
      if (line.keyword != "Directory" && line.keyword != "File") return false;
      if (line.words.size() != 1) Fail(line, line.keyword + " takes one name");
      Entry child;
      child.isDirectory = line.keyword == "Directory";
      child.name = line.words[0];
      child.origin = line.origin;
      // The child takes the settings in force at its own line. With File A, then Attributes
      // Hidden, then File B, A stays visible and B is hidden; an attribute line never reaches back
      // to entries above it.
      child.attributes = directory.attributes;
      // The name is the tree's: the user renames the file or folder, not the line of disc.ctl
      // that Vellisk wrote from it, so the message names what to rename.
      const std::string problem =
          child.isDirectory ? cdxa::DirectoryNameProblem(child.name) : cdxa::FileNameProblem(child.name);
      // A directory's bad name is reported at once, with the folder found by looking ahead. A
      // file's bad name waits until its block has been read, because only then is the source to
      // rename known; faults found in between are reported first.
      if (!problem.empty() && child.isDirectory) {
        const std::string folder = SourceFolderAhead();
        Fail(line, folder.empty() ? problem : problem + "; rename the folder " + folder);
      }
      const std::string identifier = child.isDirectory ? child.name : cdxa::FileIdentifier(child.name);
      if (!names.insert(identifier).second)
        Fail(line, "\"" + child.name + "\" is named twice in one directory");
      // The path is built from identifiers, the slashes counted: "DATA" holding "A.BIN" gives
      // "DATA/A.BIN", 10 characters. Directories are held to the same limit as files.
      const std::string childPath = path.empty() ? identifier : path + "/" + identifier;
      if (childPath.size() > cdxa::kMaxPathLength)
        Fail(line, "the path \"" + childPath + "\" holds " + std::to_string(childPath.size()) +
                       " characters; ISO9660 allows " + std::to_string(cdxa::kMaxPathLength));
      // A directory directly below the root stands at level 2. Files add no level, so only
      // directories are tested.
      if (child.isDirectory && level + 1 > cdxa::kMaxDirectoryLevels)
        Fail(line, "Directory " + child.name + " would stand at level " +
                       std::to_string(level + 1) + " of the hierarchy; ISO9660 allows " +
                       std::to_string(cdxa::kMaxDirectoryLevels) + ", the root included");
      if (child.isDirectory) {
        // Attribute lines inside a directory speak of its contents; its own record keeps what
        // held at its Directory line.
        const EntryAttributes own = child.attributes;
        Contents(line, "EndDirectory", "Directory " + child.name, child, level + 1, childPath);
        child.attributes = own;
      } else {
        File(line, child);
      }
      // Only files come here with a problem, since a directory with one has already failed above.
      // File has succeeded by now, so child.source is set.
      if (!problem.empty()) Fail(line, problem + "; rename " + child.source);
      directory.children.push_back(std::move(child));
      return true;
    });
  }

  // The folder of the tree that the Directory block opened just before holds: the first source
  // within it, cut back by the folders it lies below. Empty when the block holds no source.
  std::string SourceFolderAhead() const {
    // The Directory line has been taken, so at_ is the first line inside its block and depth
    // starts at 1. The search ends when its EndDirectory brings depth to 0, which keeps sources of
    // later directories out. The cursor itself does not move, and the lines are parsed as usual
    // afterwards.
    int depth = 1;
    for (size_t i = at_; i < lines_.size() && depth > 0; ++i) {
      const DescriptionLine& line = lines_[i];
      if (line.keyword == "Directory") ++depth;
      if (line.keyword == "EndDirectory") --depth;
      if ((line.keyword != "Source" && line.keyword != "XASource") || line.rest.empty()) continue;
      std::string folder;
      try {
        folder = PathArgument(line);
      } catch (const DescriptionError&) {
        return {}; // the line's own fault is reported where it is read
      }
      // One cut removes the file name and each further one a folder. For TREE\A\B\X.BIN found
      // inside Directory B of Directory A, depth is 2 and two cuts leave TREE\A, the folder behind
      // A.
      for (int up = 0; up < depth; ++up) {
        const size_t separator = folder.find_last_of("\\/");
        // A source with too few folders above it cannot name the directory's folder, so the
        // message then goes out without the advice to rename one.
        if (separator == std::string::npos) return {};
        folder.erase(separator);
      }
      return folder;
    }
    return {};
  }

  // Attribute lines here change the file's own settings and may stand before or after the source
  // line, unlike those of a directory, which speak of its contents.
  void File(const DescriptionLine& opening, Entry& file) {
    bool haveSource = false;
    Block(opening, "EndFile", "File " + file.name, [&](const DescriptionLine& line) {
      if (Attribute(line, file.attributes)) return true;
      if (line.keyword != "Source" && line.keyword != "XASource") return false;
      if (haveSource) Fail(line, "File " + file.name + " has a second source");
      file.kind = line.keyword == "Source" ? SourceKind::Plain : SourceKind::Xa;
      file.source = PathArgument(line);
      file.sourceOrigin = line.origin;
      haveSource = true;
      return true;
    });
    if (!haveSource) Fail(opening, "File " + file.name + " has no Source or XASource");
    // Checked after the block because Form2 may come from a line below Source or be inherited from
    // the directory. A plain file in a Form2 directory therefore needs its own XAFileAttributes
    // Form1.
    if (file.kind == SourceKind::Plain && file.attributes.form2)
      throw DescriptionError(
          file.sourceOrigin,
          "a Source file is written as Form 1 data; XAFileAttributes Form2 needs XASource");
  }

  std::vector<DescriptionLine> lines_;
  std::string file_;
  // Index of the next line to read; Next moves it on, and SourceFolderAhead only looks from it.
  size_t at_ = 0;
};

} // namespace

// All files are loaded and split before any grammar is checked, so an unclosed quote or a missing
// include near the end is reported ahead of a wrong keyword near the start. The path goes to the
// parser as well, to name the file when there is no line to blame.
DiscDescription ReadDescription(const std::string& path) {
  std::vector<std::string> files;
  std::vector<DescriptionLine> lines = LoadDescriptionLines(path, files);
  DiscDescription disc = Parser(std::move(lines), path).Disc();
  disc.files = std::move(files);
  return disc;
}

} // namespace vellisk::buildcd
