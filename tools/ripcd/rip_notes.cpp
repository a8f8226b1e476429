/*
 * Turns what is known of the image and its volume into words for the user, and writes no file
 * itself. RefuseMissingStreams either returns silently or ends the rip by throwing, while
 * VolumeNotes sorts what it finds into losses and mere remarks and hands both back. The two share
 * no state; both gather paths with a leading backslash and pass them to Names, which keeps a long
 * list short enough for one message.
 */
#include "tools/ripcd/rip_notes.h"

#include "tools/ripcd/path_table.h"
#include "tools/ripcd/rip_error.h"
#include "tools/system/tool_system.h"

namespace vellisk::ripcd {

namespace {

// "A, B, C and 4 more"
std::string Names(const std::vector<std::string>& names) {
  std::string text;
  // With 23 names and a limit of 20, the first 20 are joined by commas and " and 3 more" follows.
  for (size_t i = 0; i < names.size() && i < kNamesShown; ++i)
    text += (i == 0 ? "" : ", ") + names[i];
  if (names.size() > kNamesShown)
    text += " and " + std::to_string(names.size() - kNamesShown) + " more";
  return text;
}

} // namespace

void RefuseMissingStreams(const DiscImage& image, const RippedVolume& volume,
                          const std::string& imagePath) {
  // A raw image keeps more of each sector than the 2048 bytes, so its streams are no reason to
  // refuse.
  if (image.facts().raw) return;
  std::vector<std::string> streams;
  for (const VolumeEntry& entry : volume.entries)
    if (!entry.isDirectory && entry.stream) streams.push_back("\\" + entry.path);
  if (streams.empty()) return;
  throw RipError(imagePath +
                 " holds 2048 bytes of each sector and so none of the Form 2 sectors "
                 "of its " +
                 std::to_string(streams.size()) + " stream(s) " + Names(streams) +
                 ": a rebuild would lack them; rip the disc's raw .bin (with its .cue) instead");
}

RipNotes VolumeNotes(const DiscImage& image, const RippedVolume& volume) {
  RipNotes notes;
  const PathTableFolders folders = FoldersOnlyInPathTable(image, volume);
  for (const std::string& folder : folders.unreached)
    notes.notCarried.push_back("the folder " + folder +
                               ", which the path table names and no directory record reaches");
  // This can stand beside the folders named above: a problem with the table does not discard those
  // that were found.
  if (!folders.problem.empty())
    notes.remarks.push_back("the path table was not read whole (" + folders.problem +
                            "): a folder that only it names would not be seen");
  if (image.facts().sectorsAfterTrack > 0)
    notes.notCarried.push_back(
        "the " + std::to_string(image.facts().sectorsAfterTrack) +
        " sectors after the data track (no sector header: audio); ripped with a cue sheet that "
        "names them as tracks, they would be");
  // Written as files everywhere, on Windows through the long form, as the program and the tools
  // read them there.
  std::vector<std::string> devices;
  for (const VolumeEntry& entry : volume.entries)
    if (!entry.name.empty() && toolsystem::IsDeviceName(entry.name))
      devices.push_back("\\" + entry.path);
  if (!devices.empty())
    notes.remarks.push_back(
        std::to_string(devices.size()) +
        " names that Windows keeps for devices, written as files: " + Names(devices));
  // keep.txt carries a version from 2 to 9, which takes the place of buildcd's "1"; buildcd
  // writes no other.
  std::vector<std::string> versions;
  // "10" is caught by its length and "0" by its value; a single digit from 1 to 9 passes, and so
  // does an empty version.
  for (const VolumeEntry& entry : volume.entries)
    if (entry.version.size() > 1 || entry.version == "0")
      versions.push_back("\\" + entry.path + ";" + entry.version);
  if (!versions.empty())
    notes.notCarried.push_back(
        "the version of " + std::to_string(versions.size()) +
        " records (keep.txt carries 2 to 9; the rebuilt records give ;1): " + Names(versions));
  return notes;
}

} // namespace vellisk::ripcd
