/*
 * Passes paths to IdentifyExecutable and checks whether the name leads to a run of the file list
 * or to a refusal message. The executables themselves are not created, so the text of the path
 * decides. Session and reader are reached through globals, which SetUp points at the shared
 * instances and resets. A run of the list shows in the session, because its SADR line moves
 * StartSector away from 0.
 */
#include "layout/identify.h"

#include "layout/layout_session.h"
#include "layout/records.h"
#include "support/line_reader.h"
#include "support/records.h"
#include "tests/harness/recording_ui.h"
#include "tests/harness/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellisk {
namespace {

using testing::Box;
using testing::Recorded;
using testing::TempFolder;

const char* const kSupported[] = {
    "SLPM_800.27", "SLPS_002.22", "SLPS_009.98", "SLPS_015.12", "SLUS_001.70", "SLUS_005.51",
    "SLES_009.70", "SLES_009.71", "SLUS_007.47", "SLPS_009.99", "SLPS_012.22", "SLPS_012.23",
    "SLPS_015.10", "SLPS_015.11", "SLUS_900.09", "SLUS_004.21", "SLUS_005.92", "SLUS_007.48",
    "SLUS_007.56", "SLPM_804.85", "SLPS_023.00", "SLUS_900.64", "SLUS_009.23",
};

class Identify : public ::testing::Test {
protected:
  void SetUp() override {
    gLayoutSession = &LayoutSessionInstance();
    gLineReader = &LineReaderInstance();
    *gLayoutSession = LayoutSession{};
    *gLineReader = LineReader{};
    // The links are set after the reset above, because assigning a fresh LayoutSession overwrites
    // them too.
    gLayoutSession->ReaderLink = gLineReader;
    gLayoutSession->SystemLink = &SystemInfoInstance();
    Recorded().Clear();
  }

  // A file list whose only effect is visible in the session: it moves the start sector.
  void WriteCurrentList(int sector) const {
    folder.Write("filelist.txt", "SADR " + std::to_string(sector) + "\r\n");
  }

  std::string Inside(const std::string& relative) const {
    return folder.AppPath() + "\\" + relative;
  }

  TempFolder folder;
};

TEST_F(Identify, EverySupportedNameAppliesTheCurrentFileList) {
  WriteCurrentList(77);
  for (const char* name : kSupported) {
    SCOPED_TRACE(name);
    // Back to 0 for each name, so that 77 has to come from this call and not from the one before.
    gLayoutSession->StartSector = 0;
    IdentifyExecutable(Inside(std::string("games\\disc\\") + name).c_str());
    EXPECT_EQ(gLayoutSession->StartSector, 77);
    EXPECT_TRUE(Recorded().boxes.empty());
  }
}

TEST_F(Identify, TheDroppedFilesFolderPlaysNoPart) {
  WriteCurrentList(77);
  // The two lists set different sectors, so the value shows which one ran: 77 from the program's
  // folder, 55 from the folder of the dropped file.
  folder.Write("games\\disc\\filelist.txt", std::string("SADR 55\r\n"));
  IdentifyExecutable(Inside("games\\disc\\SLUS_007.47").c_str());
  EXPECT_EQ(gLayoutSession->StartSector, 77);
}

TEST_F(Identify, TwoSupportedDropsApplyTheListTwice) {
  // DIR 33 reserves two sectors each time the list runs.
  folder.Write("filelist.txt", std::string("DIR 33\r\n"));
  IdentifyExecutable("SLUS_007.47");
  IdentifyExecutable("SLES_009.71");
  // The list has no SADR line, so the second run continues where the first ended: 0 + 2 + 2.
  EXPECT_EQ(gLayoutSession->RunningSector, 4);
}

TEST_F(Identify, ASupportedNameWithoutAFileListIsReportedByTheInterpreter) {
  IdentifyExecutable(Inside("SLPS_023.00").c_str());
  EXPECT_EQ(Recorded().boxes, (std::vector<Box>{{"Vellisk", "UpdateEXE() Fail!"}}));
}

struct Refused {
  const char* path;
  const char* text;
};

// Names are compared with regard to case: slus_007.47 is refused, and PSX.exe misses the special
// message for PSX.EXE. The other message is built from name, dot and extension, which explains the
// leading dot in the last row.
const Refused refused[] = {
    {"C:\\games\\disc\\slus_007.47", "slus_007.47 is unsupported."},
    {"C:\\games\\disc\\PSX.EXE", "Use the menu to identify PSX.EXE."},
    {"PSX.EXE", "Use the menu to identify PSX.EXE."},
    {"C:\\games\\disc\\PSX.exe", "PSX.exe is unsupported."},
    {"C:\\games\\disc\\SYSTEM.CNF", "SYSTEM.CNF is unsupported."},
    {"C:\\games\\disc\\SLUS_007.47.bak", "SLUS_007.47.bak is unsupported."},
    // No dot: an empty name, and the whole path stands as the extension.
    {"C:\\games\\disc\\README", ".C:\\games\\disc\\README is unsupported."},
};

// A valid list lies ready, so StartSector staying 0 shows that a refused name does not run it.
TEST_F(Identify, OtherNamesAreRefusedWithTheirMessageAndChangeNothing) {
  WriteCurrentList(77);
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.path);
    Recorded().Clear();
    IdentifyExecutable(c.path);
    EXPECT_EQ(Recorded().boxes, (std::vector<Box>{{"Vellisk", c.text}}));
    EXPECT_EQ(gLayoutSession->StartSector, 0);
  }
}

} // namespace
} // namespace vellisk
