#include "builder/build_driver.h"

#include "platform/word_rules.h"

#include "builder/control_file.h"
#include "builder/regions.h"
#include "layout/layout_session.h"
#include "layout/records.h"
#include "platform/files.h"
#include "support/launch.h"
#include "support/messages.h"
#include "support/whole_files.h"

namespace vellisk {

namespace {

constexpr const char* kScriptName = "disc.bat";

std::string ProgramFolderOf(const LayoutSession& session) {
  if (!session.SystemLink || !session.SystemLink->ProgramFolder) return {};
  return *session.SystemLink->ProgramFolder;
}

} // namespace

int BuildCD(LayoutSession& session) {
  const std::string folder = ProgramFolderOf(session);
  const std::string root = FormatString("%s\\%s", folder.c_str(), "disc");
  CreateCtl(root.c_str(), session);

  const char* option = RegionOf(session.Region).buildOption;
  const std::string build = FormatString(".\\utility\\%s %s %s %s %s %s %s", "buildcd", "-e1", "-i",
                                         "-l", "-m", option, "disc.cti");
  const std::string convert =
      FormatString(".\\utility\\%s %s %s %s .\\%s", "stripiso", "s", "2352", "disc.img", "disc.bin");

  const std::string scriptPath = FormatString("%s\\%s", folder.c_str(), kScriptName);
  std::FILE* script = platform::OpenStream(scriptPath, "wb");
  // Starting a script that could not be written would run an older one, or none at all.
  if (!script) {
    ShowAppMessage(kFailFormat, "BuildCD()");
    return 0;
  }
  WriteTextAt(script, 0, "%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n", build.c_str(), "del .\\CDW900E.TOC",
              "del .\\QSHEET.TOC", convert.c_str(), "del .\\disc.img", "del .\\disc.bat");
  // A script cut short by a full disk would run the lines it kept, one of them perhaps cut in
  // the middle of its path: it is removed and not started.
  const bool failed = std::ferror(script) != 0;
  if (std::fclose(script) != 0 || failed) {
    platform::RemoveFileAt(scriptPath);
    ShowAppMessage(kFailFormat, "BuildCD()");
    return 0;
  }

  // Quoted, so that a program folder with blanks names the script and not another program.
  LaunchHidden(FormatString("\"%s\\%s\"", folder.c_str(), kScriptName));
  return 0;
}

std::string StripperCommand(const char* input, const char* output) {
  // Quoted, so that paths with blanks arrive whole and empty paths still arrive as two words.
  return FormatString(".\\%s\\%s %s %s", "utility", "sectrim", platform::QuoteWord(input).c_str(),
                      platform::QuoteWord(output).c_str());
}

int StripXA(const char* input, const char* output) {
  return LaunchHidden(StripperCommand(input, output));
}

} // namespace vellisk
