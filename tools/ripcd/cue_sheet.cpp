#include "tools/ripcd/cue_sheet.h"

#include "tools/ripcd/rip_error.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace vellisk::ripcd {

namespace {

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
      word = line.substr(at + 1, close == std::string::npos ? std::string::npos : close - at - 1);
      at = close == std::string::npos ? line.size() : close + 1;
    } else {
      while (at < line.size() && line[at] != ' ' && line[at] != '\t') word += line[at++];
    }
    words.push_back(word);
  }
  return words;
}

// "mm:ss:ff" in frames; false when it is no such time.
bool FramesOf(const std::string& text, uint32_t& frames) {
  unsigned m = 0, s = 0, f = 0;
  char extra = 0;
  if (std::sscanf(text.c_str(), "%3u:%2u:%2u%c", &m, &s, &f, &extra) != 3 || s > 59 || f > 74)
    return false;
  frames = (m * 60 + s) * 75 + f;
  return true;
}

} // namespace

std::vector<CueTrack> ParseCueSheet(const std::string& text, const std::string& name) {
  std::vector<CueTrack> tracks;
  std::istringstream lines(text);
  std::string file;
  int number = 0;
  auto fail = [&](const std::string& what) -> RipError {
    return RipError(name + ":" + std::to_string(number) + ": " + what);
  };
  bool haveIndex01 = true;
  bool haveIndex00 = false;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.pop_back();
    if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    const auto words = Words(line);
    if (words.empty()) continue;
    const std::string& keyword = words[0];
    if (keyword == "FILE") {
      if (words.size() < 2 || words[1].empty()) throw fail("FILE needs the name of a file");
      file = words[1];
    } else if (keyword == "TRACK") {
      if (file.empty()) throw fail("TRACK before any FILE line");
      if (words.size() != 3) throw fail("TRACK needs a number and a type");
      if (!haveIndex01)
        throw fail("track " + std::to_string(tracks.back().number) + " has no INDEX 01");
      CueTrack track;
      track.number = std::atoi(words[1].c_str());
      track.type = words[2];
      track.kind = track.type == "MODE2/2352" ? TrackKind::Mode2Raw
                   : track.type == "AUDIO"    ? TrackKind::Audio
                                              : TrackKind::Other;
      track.file = file;
      track.line = number;
      tracks.push_back(track);
      haveIndex01 = false;
      haveIndex00 = false;
    } else if (keyword == "INDEX") {
      if (tracks.empty()) throw fail("INDEX before any TRACK line");
      uint32_t frames = 0;
      if (words.size() != 3 || !FramesOf(words[2], frames))
        throw fail("INDEX needs a number and a time mm:ss:ff");
      const int index = std::atoi(words[1].c_str());
      CueTrack& track = tracks.back();
      if (index == 0) {
        track.firstFrame = frames;
        haveIndex00 = true;
      } else if (index == 1) {
        if (haveIndex01) throw fail("a second INDEX 01");
        track.startFrame = frames;
        if (!haveIndex00) track.firstFrame = frames;
        haveIndex01 = true;
      }
    }
    // REM, CATALOG, TITLE, PERFORMER, FLAGS, PREGAP, POSTGAP, ISRC and the like say nothing about
    // where the data lies.
  }
  if (!haveIndex01) {
    number = tracks.back().line;
    throw fail("track " + std::to_string(tracks.back().number) + " has no INDEX 01");
  }
  if (tracks.empty()) throw RipError(name + ": the cue sheet names no track");
  return tracks;
}

} // namespace vellisk::ripcd
