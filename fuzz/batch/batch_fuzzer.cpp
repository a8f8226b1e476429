// The word rules and RunBatch on arbitrary command lines, with boxes and process starts recorded
// (nothing is started). The scratch folder is current folder and program folder alike, so BUILD
// writes disc.ctl and disc.bat there, next to file lists, game files and a "disc" tree.
//
// Checked for every input:
// - the words of the text, quoted again and joined, split back into the same words;
// - RunBatch asks for exactly the process starts its keywords call for, in order: each XA start
//   splits into the stripper and the two argument words as they were, each BUILD starts the
//   quoted script path, but a BUILD after a HOL of the same run may instead be refused (the HOL
//   failed), with one box that says so for each one refused;
// - one "Start Time" box per BASE, with the time worked out here while no file list has had a say,
//   and otherwise only the program's own failure messages under its caption;
// - the status is 1 exactly when a box under the program's caption was shown; a line without a
//   keyword shows the usage alone;
// - after a BUILD that ran, disc.bat holds the six lines for the region AREA chose before the last
//   such BUILD, and disc.ctl names that region's system-area file; the rest of the folder is only
//   patched inside file tables.
#include "builder/batch_mode.h"
#include "discrules/word_rules.h"
#include "fuzz/common/check.h"
#include "fuzz/common/fixture_tree.h"
#include "fuzz/common/scratch.h"
#include "layout/layout_session.h"
#include "platform/folders.h"
#include "shell/records.h"
#include "shell/startup.h"
#include "tests/harness/recording_ui.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using vellisk::testing::Recorded;

namespace {

fs::path gRoot;
std::string gScript; // the quoted script path that BUILD starts
std::unique_ptr<vellisk::fuzzing::FixtureTree> gTree;

std::vector<unsigned char> Pattern(size_t size, unsigned seed) {
  std::vector<unsigned char> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + i / 251 + seed);
  return bytes;
}

void Put(const std::string& relative, const std::string& text) {
  fs::create_directories((gRoot / relative).parent_path());
  vellisk::fuzzing::WriteWholeFile(gRoot / relative, text.data(), text.size());
}

void Put(const std::string& relative, const std::vector<unsigned char>& bytes) {
  fs::create_directories((gRoot / relative).parent_path());
  vellisk::fuzzing::WriteWholeFile(gRoot / relative, bytes.data(), bytes.size());
}

std::vector<vellisk::fuzzing::FixtureTree::Range> TableRanges() {
  std::vector<vellisk::fuzzing::FixtureTree::Range> ranges;
  for (const vellisk::ProfileRow& row : vellisk::ProfileTable)
    if (row.EntryCount > 0)
      ranges.push_back(
          {size_t(row.TableOffset), size_t(row.TableOffset) + size_t(row.EntryCount) * 8});
  return ranges;
}

// The first word runs to the next quote when it starts with one, so it can hold blanks but no
// quote that way; unquoted it holds no blank.
std::string QuotedFirst(const std::string& word) {
  return word.find_first_of(" \t") == std::string::npos ? word : "\"" + word + "\"";
}

void CheckRoundTrip(const std::vector<std::string>& words) {
  std::string joined = QuotedFirst(words[0]);
  for (size_t i = 1; i < words.size(); ++i)
    joined += " " + vellisk::discrules::CommandLineWord(words[i]);
  FUZZ_CHECK(vellisk::discrules::ApplyWordRules<char>(joined) == words);
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return text;
}

struct AreaTime {
  int32_t minute = 0, second = 0, frame = 0;
};

// The area time becomes the given time minus the current one, wrapped to 24 bits.
void SetAreaTimeModel(AreaTime& area, int32_t m, int32_t s, int32_t f) {
  const int64_t delta = ((int64_t(m) - area.minute) * 60 + (int64_t(s) - area.second)) * 75 +
                        (int64_t(f) - area.frame);
  const int32_t v = int32_t(uint32_t(uint64_t(delta)) & 0xFFFFFF);
  area = {(v / 4500) % 256, (v % 4500) / 75, v % 75};
}

std::string StartTime(int32_t startSector, const AreaTime& area) {
  const uint32_t v = uint32_t(startSector) & 0xFFFFFF;
  char text[64];
  std::snprintf(text, sizeof text, "Start Time %02d:%02d:%02d", int((v / 4500) % 256) + area.minute,
                int((v % 4500) / 75) + area.second, int(v % 75) + area.frame);
  return text;
}

bool KnownFailure(const std::string& text) {
  const auto has = [&](const char* part) { return text.find(part) != std::string::npos; };
  return text == "UpdateEXE() Fail!" || text == "GetSize() Fail!" || text == "Extract() Fail!" ||
         // the utility folder of the fixture holds no tools
         (text.rfind("The utility folder ", 0) == 0 &&
          (has(" lacks buildcd, stripiso: the disc cannot be built") ||
           has(" lacks sectrim: nothing is stripped") || has(" lacks patchcd: no patch is made"))) ||
         (text.rfind("BASE ", 0) == 0 &&
          has(" is no sector number from 0 to 2147483647: the start sector stays ")) ||
         has(" FILE lines name ") || has(" were not read: ") ||
         (text.rfind("The last line of ", 0) == 0 && has(" was not read: it has no line end")) ||
         has(" is no sector number of 32 bits: ") || has(" is no count of 32 bits: ") ||
         text.find(" FILE lines did not fit the table of ") != std::string::npos ||
         text.find(" is too short for the file table: ") != std::string::npos ||
         (text.rfind("EXE ", 0) == 0 && has("; the executable is left as it was")) ||
         text.rfind("BUILD: the disc is not built, since the game's table was not written as "
                    "HOL ",
                    0) == 0 ||
         text == "WAIT: no BUILD before it started the tools" ||
         text.rfind("The tools made no new disc.bin in ", 0) == 0 ||
         text == "PATCH: no BUILD WAIT before it made a new disc.bin: no patch is made" ||
         text.rfind("PATCH made no new disc.xdelta in ", 0) == 0;
}

struct Start {
  std::vector<std::string> words; // split words of the start
  bool mayBeRefused = false;      // a BUILD after a HOL, which may have failed
  int32_t region = 0;             // a BUILD's region
};

struct Expected {
  std::vector<Start> starts;           // in order
  std::vector<std::string> startTimes; // empty text: not predicted
  int32_t region = 0;                  // after the last position
  bool keyword = false;                // a keyword at one of the 20 positions
};

// What RunBatch must do with these words, position by position.
Expected Predict(const std::vector<std::string>& words) {
  auto word = [&](size_t i) { return i < words.size() ? words[i] : std::string(); };
  Expected expected;
  AreaTime area;
  int32_t startSector = 0;
  bool predictable = true; // until a file list may change the sectors or the area time
  bool afterHol = false;   // a HOL came before in this run
  for (size_t p = 0; p < 20; ++p) {
    const std::string keyword = Upper(word(p));
    for (const char* known : {"AREA", "BASE", "BUILD", "XA", "HOL", "WAIT", "PATCH"})
      expected.keyword = expected.keyword || keyword == known;
  }
  if (!expected.keyword) return expected;
  for (size_t p = 0; p < 20; ++p) {
    const std::string keyword = Upper(word(p));
    if (keyword == "AREA") {
      const std::string name = Upper(word(p + 1));
      expected.region = name == "NA" ? 1 : name == "EU" ? 2 : 0;
    } else if (keyword == "BASE") {
      // Read as "%d" reads, without its overflow: strtoll stops at the range's ends. A number
      // outside the sectors leaves the start sector (and is refused with a message).
      const std::string argument = word(p + 1);
      char* end = nullptr;
      errno = 0;
      const long long value = std::strtoll(argument.c_str(), &end, 10);
      const bool number = end != argument.c_str();
      if (number && errno == 0 && value >= 0 && value <= INT32_MAX) startSector = int32_t(value);
      expected.startTimes.push_back(predictable ? StartTime(startSector, area) : std::string());
    } else if (keyword == "BUILD") {
      // A refused BUILD leaves the area time as it was; after a HOL nothing is predicted anyway.
      SetAreaTimeModel(area, 0, 24, 0);
      expected.starts.push_back({{gScript}, afterHol, expected.region});
    } else if (keyword == "XA") {
      expected.starts.push_back({{".\\utility\\sectrim", word(p + 1), word(p + 2)}});
    } else if (keyword == "HOL") {
      predictable = false;
      afterHol = true;
    }
  }
  return expected;
}

std::string ScriptFor(int32_t region) {
  const char* option = region == 1 ? "-zus" : region == 2 ? "-zeu" : "-zjp";
  return std::string(".\\utility\\buildcd -e1 -i -l -m ") + option + " disc.cti\r\n" +
         "del .\\CDW900E.TOC\r\n" + "del .\\QSHEET.TOC\r\n" +
         ".\\utility\\stripiso s 2352 disc.img .\\disc.bin\r\n" + "del .\\disc.img\r\n" +
         "del .\\disc.bat\r\n";
}

std::string Text(const fs::path& path) {
  const std::vector<unsigned char> bytes = vellisk::fuzzing::ReadWholeFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// `builtRegion`: the region of the last BUILD that ran, none when none ran.
void CheckBuildOutputs(std::optional<int32_t> builtRegion) {
  const fs::path script = gRoot / "disc.bat";
  const fs::path control = gRoot / "disc.ctl";
  FUZZ_CHECK(fs::exists(script) == builtRegion.has_value());
  FUZZ_CHECK(fs::exists(control) == builtRegion.has_value());
  if (!builtRegion) return;
  FUZZ_CHECK(Text(script) == ScriptFor(*builtRegion));
  const std::string ctl = Text(control);
  const int32_t region = *builtRegion;
  const char* license = region == 1   ? "LICENSEA.DAT"
                        : region == 2 ? "LICENSEE.DAT"
                                      : "LICENSEJ.DAT";
  FUZZ_CHECK(ctl.compare(0, 17, "Volume ISO9660\r\n\r") == 0);
  FUZZ_CHECK(ctl.find(std::string("\t.\\LICENSE\\") + license + "\r\n") != std::string::npos);
  FUZZ_CHECK(ctl.size() > 14 && ctl.compare(ctl.size() - 11, 11, "EndVolume\r\n") == 0);
  fs::remove(script);
  fs::remove(control);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  gRoot = vellisk::fuzzing::MakeScratchFolder("batch");
  Put("filelist.txt", "HOL SLPS01513\r\nSADR 23\r\nDIR 40\r\nFILE .\\CD\\DATA.BIN\r\n"
                      "FILE .\\CD\\MOVIE.STR\r\nEXE .\\CD\\SLPS_015.13\r\n");
  Put("area.txt", "AREA 00:02:00\r\nSADR 4650\r\n");
  Put("missing.txt", "HOL SLUS00747\r\nEXE .\\CD\\NONE.EXE\r\nEXE .\\CD\\DATA.BIN\r\n");
  Put("CD/DATA.BIN", Pattern(10000, 0x5A));
  Put("CD/MOVIE.STR", Pattern(4096, 1));
  Put("CD/SLPS_015.13", Pattern(164396 + 49 * 8, 9));
  Put("disc/MOVIE/INTRO.STR", Pattern(100, 2));
  Put("disc/SOUND/BGM.XA", Pattern(100, 3));
  Put("disc/SLUS_007.47", Pattern(100, 4));
  Put("disc/SYSTEM.CNF", "BOOT = cdrom:\\SLUS_007.47;1\r\n");
  Put("disc/.svn/entries", "x");
  fs::create_directories(gRoot / "utility");
  gTree = std::make_unique<vellisk::fuzzing::FixtureTree>(
      gRoot, TableRanges(), std::set<std::string>{"disc.ctl", "disc.bat"});

  vellisk::InitializeGlobals();
  vellisk::gSystemInfo->ProgramFolder = vellisk::fuzzing::AppPath(gRoot);
  gScript = "\"" + *vellisk::gSystemInfo->ProgramFolder + "\\disc.bat\"";
  vellisk::fuzzing::SilenceStandardOutput();
  vellisk::fuzzing::ConfineWrites({gRoot}, *argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A command line is a C string: it ends at its first zero byte.
  const std::string text(reinterpret_cast<const char*>(data),
                         strnlen(reinterpret_cast<const char*>(data), size));
  const std::vector<std::string> words =
      text.empty() ? std::vector<std::string>{vellisk::platform::ProgramFilePath()}
                   : vellisk::discrules::ApplyWordRules<char>(text);
  if (!text.empty()) CheckRoundTrip(words);
  const Expected expected = Predict(words);

  Recorded().Clear();
  vellisk::LayoutSession& session = *vellisk::gLayoutSession;
  session = vellisk::LayoutSession{};
  session.SystemLink = vellisk::gSystemInfo;
  session.ReaderLink = vellisk::gLineReader;
  int status = 0;
  {
    const vellisk::fuzzing::CurrentFolder here(gRoot);
    status = vellisk::RunBatch(text.c_str());
  }
  const auto& boxes = Recorded().boxes;
  const bool failed = std::any_of(boxes.begin(), boxes.end(),
                                  [](const auto& box) { return box.caption == "Vellisk"; });
  FUZZ_CHECK(status == (failed ? 1 : 0));
  if (!expected.keyword) {
    FUZZ_CHECK(boxes.size() == 1 && boxes[0].text == vellisk::kBatchUsage);
    FUZZ_CHECK(Recorded().starts.empty());
    CheckBuildOutputs(std::nullopt);
    gTree->Check();
    return 0;
  }

  // A BUILD that may have been refused is matched to the next start when that is the script.
  const auto& starts = Recorded().starts;
  size_t next = 0, refused = 0;
  std::optional<int32_t> builtRegion;
  for (const Start& start : expected.starts) {
    const bool script = start.words.size() == 1;
    if (start.mayBeRefused && (next == starts.size() || starts[next] != start.words[0])) {
      ++refused;
      continue;
    }
    FUZZ_CHECK(next < starts.size());
    if (script)
      FUZZ_CHECK(starts[next] == start.words[0]);
    else
      FUZZ_CHECK(vellisk::discrules::ApplyWordRules<char>(starts[next]) == start.words);
    if (script) builtRegion = start.region;
    ++next;
  }
  FUZZ_CHECK(next == starts.size());
  size_t refusals = 0;
  for (const auto& box : boxes)
    refusals += box.text.rfind("BUILD: the disc is not built, since the game's table was not "
                               "written as HOL ",
                               0) == 0;
  FUZZ_CHECK(refusals == refused);
  size_t times = 0;
  for (const auto& box : boxes) {
    if (box.caption.empty()) {
      FUZZ_CHECK(times < expected.startTimes.size());
      FUZZ_CHECK(box.text.compare(0, 11, "Start Time ") == 0);
      if (!expected.startTimes[times].empty()) FUZZ_CHECK(box.text == expected.startTimes[times]);
      ++times;
    } else {
      FUZZ_CHECK(box.caption == "Vellisk");
      FUZZ_CHECK(KnownFailure(box.text));
    }
  }
  FUZZ_CHECK(times == expected.startTimes.size());
  FUZZ_CHECK(session.Region == expected.region);
  FUZZ_CHECK(!session.Table && !session.ListedTable);
  CheckBuildOutputs(builtRegion);
  gTree->Check();
  return 0;
}
