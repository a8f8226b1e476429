/*
 * Runs the build tools and ripcd inside the test process and turns their results into text the
 * test can compare. BuildGame makes the game folder the current directory, since the steps name
 * their files relative to it, and each step reads what the one before wrote. Message boxes are
 * gathered through the shared recorder, which is cleared first so that earlier boxes do not count.
 */
#include "tests/tools/game_build.h"

#include "builder/control_file.h"
#include "layout/file_list.h"
#include "layout/layout_session.h"
#include "support/line_reader.h"
#include "tests/harness/recording_ui.h"
#include "tests/tools/disc_fixture.h"
#include "tools/buildcd/buildcd_command.h"
#include "tools/ripcd/ripcd_command.h"
#include "tools/stripiso/stripiso_command.h"

#include <fstream>
#include <sstream>

namespace vellisk::testing {

namespace fs = std::filesystem;

std::string BuildGame(const fs::path& folder, const std::string& appFolder, int region) {
  static const char* const kOptions[] = {"-zjp", "-zus", "-zeu"};
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  Recorded().Clear();
  LineReader reader{};
  LayoutSession session{};
  session.ReaderLink = &reader;
  session.Region = region;
  if (fs::exists("filelist.txt")) UpdateEXE(".\\filelist.txt", session);
  const std::string root = appFolder + "\\disc";
  CreateCtl(root.c_str(), session);
  std::string problems;
  for (const Box& box : Recorded().boxes) problems += box.caption + ": " + box.text + "\n";
  // A disc.cti already in the folder is kept. The temporary stream closes at the end of this
  // statement, before buildcd opens the file.
  if (!fs::exists("disc.cti"))
    std::ofstream("disc.cti", std::ios::binary) << DefaultDescriptionText();
  std::ostringstream out, err;
  // stripiso runs only when buildcd returned 0.
  if (buildcd::RunBuildcd({"-e1", "-i", "-l", "-m", kOptions[region], "disc.cti"}, out, err) != 0 ||
      stripiso::RunStripiso({"s", "2352", "disc.img", ".\\disc.bin"}, out, err) != 0)
    problems += err.str();
  fs::current_path(previous);
  return problems;
}

int Rip(const std::string& image, const std::string& folder, std::string& said) {
  std::ostringstream out, err;
  const int status = ripcd::RunRipcd({image, folder}, out, err);
  said = out.str() + err.str();
  return status;
}

} // namespace vellisk::testing
