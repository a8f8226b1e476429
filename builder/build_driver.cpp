#include "builder/build_driver.h"

#include "discrules/regions.h"
#include "discrules/word_rules.h"

#include "builder/build_files.h"
#include "builder/control_file.h"
#include "layout/layout_session.h"
#include "layout/records.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "support/launch.h"
#include "support/messages.h"
#include "support/whole_files.h"

#include <cstdio>

namespace vellisk {

namespace {

constexpr const char* kScriptName = "disc.bat";
constexpr const char* kUtilityFolder = "utility";
// Without the program folder the tree would be "\disc" and the script "\disc.bat": the root of
// the drive.
constexpr const char* kNoProgramFolder =
    "The program's folder is not known, so neither the disc folder nor disc.bat can be found: "
    "nothing is built";
// The script and the stripper run hidden: a tool that is not there fails where nobody sees it.
constexpr const char* kNoBuildTools = "The utility folder %s lacks %s: the disc cannot be built";
constexpr const char* kNoStripper = "The utility folder %s lacks %s: nothing is stripped";
// A rip holds the system area of its own region only: with another region buildcd would stop at
// the missing file, in the hidden script, and the user would have to find out which AREA was meant.
constexpr const char* kOtherRegion =
    "AREA %s takes the system area from .\\LICENSE\\%s, which is not there; .\\LICENSE\\%s "
    "is, the system area of %s: use AREA %s. Nothing is built";
constexpr const char* kNotStarted = "%s could not be started: the disc is not built";
// The script runs in the current directory, so its log and its image are there.
constexpr const char* kLogPath = ".\\disc.log";
constexpr const char* kImagePath = ".\\disc.bin";
constexpr const char* kNoImage =
    "The tools made no new disc.bin in %s; what they wrote to disc.log is above";
constexpr const char* kNoLog = "The tools made no new disc.bin in %s, and wrote no disc.log";
constexpr const char* kNoPatcher = "The utility folder %s lacks %s: no patch is made";
constexpr const char* kPatcherNotStarted = "PATCH: %s could not be started: no patch is made";
constexpr const char* kPatchPath = ".\\disc.xdelta";
constexpr const char* kPatchLogPath = ".\\patch.log";
constexpr const char* kNoPatch = "PATCH made no new disc.xdelta in %s; what patchcd wrote to patch.log is above";
constexpr const char* kNoPatchLog = "PATCH made no new disc.xdelta in %s, and patchcd wrote no patch.log";

std::string ProgramFolderOf(const LayoutSession& session) {
  if (!session.SystemLink || !session.SystemLink->ProgramFolder) return {};
  return *session.SystemLink->ProgramFolder;
}

// The tools of `names` that the utility folder under the current directory does not hold, joined
// by ", "; empty when all are there.
std::string MissingTools(std::initializer_list<const char*> names) {
  std::string missing;
  for (const char* name : names) {
    if (platform::ProgramFileAt(FormatString(".\\%s\\%s", kUtilityFolder, name))) continue;
    missing += (missing.empty() ? "" : ", ") + std::string(name);
  }
  return missing;
}

// True when the system area of the session's region is there, or when no region's is (buildcd
// then names the missing file); otherwise the region whose file is there is named.
bool SystemAreaOfTheRegion(const LayoutSession& session) {
  const discrules::RegionRow& chosen = discrules::RegionOf(session.Region);
  const auto present = [](const discrules::RegionRow& row) {
    return platform::SomethingAt(FormatString(".\\LICENSE\\%s", row.systemAreaFile));
  };
  if (present(chosen)) return true;
  for (const discrules::RegionRow& row : discrules::kRegionTable) {
    if (!present(row)) continue;
    ShowAppMessage(kOtherRegion, chosen.areaWord, chosen.systemAreaFile, row.systemAreaFile,
                   row.name, row.areaWord);
    return false;
  }
  return true;
}

std::string UtilityFolder() {
  return FormatString("%s\\%s", platform::CurrentDirectory().c_str(), kUtilityFolder);
}

} // namespace

int BuildCD(LayoutSession& session, StartedBuild* kept) {
  const std::string folder = ProgramFolderOf(session);
  if (folder.empty()) {
    ShowAppMessage("%s", kNoProgramFolder);
    return 0;
  }
  if (!SystemAreaOfTheRegion(session)) return 0;
  const std::string tools = MissingTools({"buildcd", "stripiso"});
  if (!tools.empty()) ShowAppMessage(kNoBuildTools, UtilityFolder().c_str(), tools.c_str());

  const std::string root = FormatString("%s\\%s", folder.c_str(), "disc");
  // buildcd would build from an older disc.ctl, or from the lines a cut one kept.
  if (!WriteControlFile(root.c_str(), session).written) return 0;

  const char* option = discrules::RegionOf(session.Region).buildOption;
  const std::string build = FormatString(".\\utility\\%s %s %s %s %s %s %s", "buildcd", "-e1", "-i",
                                         "-l", "-m", option, "disc.cti");
  const std::string convert = FormatString(".\\utility\\%s %s %s %s .\\%s", "stripiso", "s", "2352",
                                           "disc.img", "disc.bin");

  const std::string scriptPath = FormatString("%s\\%s", folder.c_str(), kScriptName);
  std::FILE* script = platform::OpenStream(scriptPath, "wb");
  // Starting a script that could not be written would run an older one, or none at all.
  if (!script) {
    ShowAppMessage(kFailFormat, "BuildCD()");
    return 0;
  }
  WriteTextAt(script, 0, "%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n", build.c_str(),
              "del .\\CDW900E.TOC", "del .\\QSHEET.TOC", convert.c_str(), "del .\\disc.img",
              "del .\\disc.bat");
  // A script cut short by a full disk would run the lines it kept, one of them perhaps cut in
  // the middle of its path: it is removed and not started.
  if (!CloseBuildFile(script, scriptPath)) return 0;

  // Quoted, so that a program folder with blanks names the script and not another program.
  const std::string command = FormatString("\"%s\\%s\"", folder.c_str(), kScriptName);
  bool started = false;
  if (kept) {
    kept->imageBefore = platform::WrittenStamp(kImagePath);
    kept->logBefore = platform::WrittenStamp(kLogPath);
    kept->script = platform::StartHiddenKept(command);
    started = kept->script != 0;
  } else {
    started = LaunchHidden(command) != 0;
  }
  if (!started) ShowAppMessage(kNotStarted, scriptPath.c_str());
  return 0;
}

namespace {

// Copies the log at `path` to standard output when it was written since `before`; false when it
// was not.
bool PrintLogSince(const char* path, const std::optional<uint64_t>& before) {
  const std::optional<uint64_t> stamp = platform::WrittenStamp(path);
  const std::optional<std::vector<unsigned char>> log =
      stamp && stamp != before ? LoadFile("%s", path) : std::nullopt;
  if (log) {
    // The tools write their log as text files of the system; standard output adds the system's
    // line ends itself.
    std::string text(log->begin(), log->end());
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
      text.erase(at, 1);
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
  std::fflush(stdout);
  return log.has_value();
}

} // namespace

bool WaitForBuild(StartedBuild& build) {
  platform::WaitForChild(build.script);
  build.script = 0;
  const bool log = PrintLogSince(kLogPath, build.logBefore);
  const std::optional<uint64_t> image = platform::WrittenStamp(kImagePath);
  if (image && image != build.imageBefore) return true;
  ShowAppMessage(log ? kNoImage : kNoLog, platform::CurrentDirectory().c_str());
  return false;
}

bool MakePatches() {
  if (!MissingTools({"patchcd"}).empty()) {
    ShowAppMessage(kNoPatcher, UtilityFolder().c_str(), "patchcd");
    return false;
  }
  const std::optional<uint64_t> patchBefore = platform::WrittenStamp(kPatchPath);
  const std::optional<uint64_t> logBefore = platform::WrittenStamp(kPatchLogPath);
  const std::string command = FormatString(".\\%s\\%s %s", kUtilityFolder, "patchcd", "release");
  const platform::KeptChild child = platform::StartHiddenKept(command);
  if (!child) {
    ShowAppMessage(kPatcherNotStarted, command.c_str());
    return false;
  }
  platform::WaitForChild(child);
  const bool log = PrintLogSince(kPatchLogPath, logBefore);
  const std::optional<uint64_t> patch = platform::WrittenStamp(kPatchPath);
  if (patch && patch != patchBefore) return true;
  ShowAppMessage(log ? kNoPatch : kNoPatchLog, platform::CurrentDirectory().c_str());
  return false;
}

std::string StripperCommand(const char* input, const char* output) {
  // Quoted, so that paths with blanks arrive whole and empty paths still arrive as two words.
  return FormatString(".\\%s\\%s %s %s", "utility", "sectrim", discrules::QuoteWord(input).c_str(),
                      discrules::QuoteWord(output).c_str());
}

int StripXA(const char* input, const char* output) {
  if (!MissingTools({"sectrim"}).empty())
    ShowAppMessage(kNoStripper, UtilityFolder().c_str(), "sectrim");
  return LaunchHidden(StripperCommand(input, output));
}

} // namespace vellisk
