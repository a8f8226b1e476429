/*
 * Parses the text of a cue sheet into a list of tracks, with times turned into frame counts within
 * their file. ParseCueSheet takes the lines from LinesOf, splits each with Words and acts on its
 * first word; the current FILE, the current track and its last index carry over from line to line.
 * The order of lines is therefore checked as they are met, and a broken rule throws a RipError
 * naming the sheet and the line. Files are not opened here, so times are compared with each other
 * but not with a file's size.
 */
#include "tools/ripcd/cue_sheet.h"

#include "tools/ripcd/rip_error.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace vellisk::ripcd {

namespace {

// Quotes group only at the start of a word: FILE "my game.bin" BINARY gives three words, the
// second without its quotes. A pair of quotes with nothing inside gives an empty word, which
// callers must expect.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < line.size()) {
    if (line[at] == ' ' || line[at] == '\t') {
      ++at;
      continue;
    }
    std::string word;
    if (line[at] == '"') {
      const size_t close = line.find('"', at + 1);
      // A quote that is never closed takes the rest of the line as its word.
      word = line.substr(at + 1, close == std::string::npos ? std::string::npos : close - at - 1);
      at = close == std::string::npos ? line.size() : close + 1;
    } else {
      while (at < line.size() && line[at] != ' ' && line[at] != '\t') word += line[at++];
    }
    words.push_back(word);
  }
  return words;
}

std::string Upper(std::string text) {
  for (char& c : text) c = char(std::toupper((unsigned char)c));
  return text;
}

// "mm:ss:ff" in frames; false when it is no such time.
bool FramesOf(const std::string& text, uint32_t& frames) {
  unsigned m = 0, s = 0, f = 0;
  char extra = 0;
  // The %c is there to catch trailing text: a clean time converts exactly three fields,
  // "00:02:00x" converts four and is refused.
  if (std::sscanf(text.c_str(), "%3u:%2u:%2u%c", &m, &s, &f, &extra) != 3 || s > 59 || f > 74)
    return false;
  // "01:02:10" gives (1 * 60 + 2) * 75 + 10 = 4660.
  frames = (m * 60 + s) * 75 + f;
  return true;
}

// The lines of a text whose lines end with LF, CR LF or a CR alone.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c != '\r' && c != '\n') {
      line += c;
      continue;
    }
    // CR LF is skipped as one ending; counted as two, it would add an empty line and put every
    // later line number in the messages off.
    if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    // Empty lines are kept, since the parser numbers lines by counting them.
    lines.push_back(line);
    line.clear();
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// A FILE line met while `track` has no INDEX 01 yet.
std::string NoIndex01Before(const CueTrack& track, bool indexed, const std::string& file) {
  // `indexed` can only mean INDEX 00 here, because a higher index before INDEX 01 has already been
  // refused.
  const std::string number = std::to_string(track.number);
  if (indexed)
    return "track " + number + " has its INDEX 00 in \"" + file +
           "\", and this FILE line begins another file before its INDEX 01: ripcd reads a track "
           "whose INDEX 00 and INDEX 01 lie in one file";
  return "FILE begins another file after track " + number +
         "'s TRACK line, before any of its indexes: the FILE line stands before the TRACK line "
         "of the track it holds";
}

} // namespace

std::vector<CueTrack> ParseCueSheet(const std::string& text, const std::string& name) {
  std::vector<CueTrack> tracks;
  std::string file;
  int fileLine = 0;
  bool bigEndian = false;
  int number = 0;
  // `number` is captured by reference, so a message names the line being read at the moment of the
  // failure.
  auto fail = [&](const std::string& what) -> RipError {
    return RipError(name + ":" + std::to_string(number) + ": " + what);
  };
  // Starts true so that the first FILE and TRACK lines pass. It turns false only when a track is
  // added, so wherever it is false tracks.back() exists.
  bool haveIndex01 = true;
  int lastIndex = -1; // of the current track
  uint32_t lastIndexFrame = 0;
  for (std::string line : LinesOf(text)) {
    ++number;
    // Left in place, a UTF-8 byte order mark would stick to the first keyword, and that line would
    // be passed over as an unknown one.
    if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    const auto words = Words(line);
    if (words.empty()) continue;
    const std::string keyword = Upper(words[0]);
    if (keyword == "FILE") {
      if (words.size() < 2 || words[1].empty()) throw fail("FILE needs the name of a file");
      if (!haveIndex01) throw fail(NoIndex01Before(tracks.back(), lastIndex >= 0, file));
      // Without a type the file is taken as the BINARY that every dump of a data track is.
      const std::string type = words.size() > 2 ? Upper(words[2]) : "BINARY";
      if (type != "BINARY" && type != "MOTOROLA")
        throw fail("FILE \"" + words[1] + "\" is of type " + words[2] +
                   ": ripcd reads tracks of raw 2352-byte sectors, a BINARY file (or MOTOROLA, "
                   "its audio samples high byte first)");
      file = words[1];
      fileLine = number;
      bigEndian = type == "MOTOROLA";
    } else if (keyword == "TRACK") {
      if (file.empty()) throw fail("TRACK before any FILE line");
      if (words.size() != 3) throw fail("TRACK needs a number and a type");
      if (!haveIndex01)
        throw fail("track " + std::to_string(tracks.back().number) + " has no INDEX 01");
      CueTrack track;
      track.number = std::atoi(words[1].c_str());
      // Numbers may skip but not repeat or fall. A word that is no number becomes 0 in atoi and is
      // refused by the lower bound.
      if (track.number < 1 || track.number > 99 ||
          (!tracks.empty() && track.number <= tracks.back().number))
        throw fail("TRACK " + words[1] + ": tracks are numbered 1 to 99, each above the one before");
      track.type = Upper(words[2]);
      track.kind = track.type == "MODE2/2352" ? TrackKind::Mode2Raw
                   : track.type == "AUDIO"    ? TrackKind::Audio
                                              : TrackKind::Other;
      track.file = file;
      track.fileLine = fileLine;
      track.bigEndian = bigEndian;
      track.line = number;
      tracks.push_back(track);
      haveIndex01 = false;
      lastIndex = -1;
    } else if (keyword == "INDEX") {
      if (tracks.empty()) throw fail("INDEX before any TRACK line");
      uint32_t frames = 0;
      if (words.size() != 3 || !FramesOf(words[2], frames) ||
          words[1].find_first_not_of("0123456789") != std::string::npos)
        throw fail("INDEX needs a number and a time mm:ss:ff");
      const int index = std::atoi(words[1].c_str());
      CueTrack& track = tracks.back();
      // lastIndex is -1 after a TRACK line, so 00 and 01 can both come first; a first index of 02
      // passes here and is refused further down for want of INDEX 01.
      if (index <= lastIndex || index > 99)
        throw fail("INDEX " + words[1] + " out of order: a track's indexes count up from 00 or 01");
      if (lastIndex >= 0 && frames < lastIndexFrame)
        throw fail("INDEX " + words[1] + " at " + words[2] + " lies before the index above it");
      // Only a track's first index is compared with the track before, and only within the same
      // file, as times start again in a new one. This keeps a track from ending before its own
      // INDEX 01 when the next track's start is taken as its end.
      if (lastIndex < 0 && tracks.size() > 1 && tracks[tracks.size() - 2].file == track.file &&
          frames < tracks[tracks.size() - 2].startFrame)
        throw fail("INDEX " + words[1] + " at " + words[2] + " lies before track " +
                   std::to_string(tracks[tracks.size() - 2].number) +
                   " of the same file begins: indexes out of order");
      if (index == 0) {
        track.firstFrame = frames;
      } else if (index == 1) {
        track.startFrame = frames;
        // Without an INDEX 00 the track begins at INDEX 01, which makes its pregap in the file
        // zero frames long.
        if (lastIndex < 0) track.firstFrame = frames;
        track.index01Line = number;
        haveIndex01 = true;
      } else if (!haveIndex01) {
        throw fail("INDEX " + words[1] + " before INDEX 01");
      }
      // Indexes from 02 up leave nothing in the track; they only move the marks that the next
      // index is checked against.
      lastIndex = index;
      lastIndexFrame = frames;
    } else if (keyword == "PREGAP" || keyword == "POSTGAP") {
      if (tracks.empty()) throw fail(keyword + " before any TRACK line");
      uint32_t frames = 0;
      if (words.size() != 2 || !FramesOf(words[1], frames))
        throw fail(keyword + " needs a time mm:ss:ff");
      if (keyword == "PREGAP" && lastIndex >= 0)
        throw fail("PREGAP after an INDEX: it stands before the track's indexes");
      if (keyword == "POSTGAP" && !haveIndex01)
        throw fail("POSTGAP before INDEX 01: it stands after the track's indexes");
      (keyword == "PREGAP" ? tracks.back().pregapFrames : tracks.back().postgapFrames) = frames;
    }
    // REM, CATALOG, TITLE, PERFORMER, FLAGS, ISRC and the like say nothing about where the data
    // lies.
  }
  // The loop finds a missing INDEX 01 only when another FILE or TRACK line follows, so the last
  // track is checked here, with `number` set back to its TRACK line for the message.
  if (!haveIndex01) {
    number = tracks.back().line;
    throw fail("track " + std::to_string(tracks.back().number) + " has no INDEX 01");
  }
  if (tracks.empty()) throw RipError(name + ": the cue sheet names no track");
  return tracks;
}

} // namespace vellisk::ripcd
