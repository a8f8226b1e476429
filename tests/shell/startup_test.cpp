/*
 * Runs the real start-up on the machine at hand and checks the global records it fills.
 * InitializeGlobals must come before any global is read, so both tests that use them call it
 * first. Results that depend on the machine are compared with a fresh device listing or tested
 * only for being present.
 */
#include "shell/startup.h"

#include "layout/layout_session.h"
#include "platform/raw_input.h"
#include "shell/records.h"
#include "tests/harness/recording_ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellisk {
namespace {

using testing::Recorded;

// The folder this test program was built into, in the program's own form (backslashes); under
// Wine a drive letter comes before it.
bool IsTestFolder(const std::string& folder) {
  std::string built = TEST_PROGRAM_FOLDER;
  for (char& c : built)
    if (c == '/') c = '\\';
  // Without this the subtraction below would wrap round for a folder shorter than the built one.
  if (folder.size() < built.size()) return false;
  // Whatever stands before the built path: for Z:\build\tests against \build\tests it is Z:, which
  // passes as a drive.
  const std::string drive = folder.substr(0, folder.size() - built.size());
  const bool driveOrNone = drive.empty() || (drive.size() == 2 && drive[1] == ':');
  return driveOrNone && folder.compare(drive.size(), std::string::npos, built) == 0;
}

TEST(Startup, RecordsAreLinkedAndSurveyed) {
  Recorded().Clear();
  InitializeGlobals();
  ASSERT_TRUE(gLayoutSession && gLineReader && gMainWindowState && gSystemInfo &&
              gInputDeviceTable);
  EXPECT_EQ(gLayoutSession->ReaderLink, gLineReader);
  EXPECT_EQ(gLayoutSession->SystemLink, gSystemInfo);
  EXPECT_EQ(gLayoutSession, &LayoutSessionInstance());

  const SystemInfo& info = *gSystemInfo;
  ASSERT_TRUE(info.ProgramFolder);
  EXPECT_TRUE(IsTestFolder(*info.ProgramFolder)) << *info.ProgramFolder;
  EXPECT_EQ(info.Version.OSVersionInfoSize, 156u);
  EXPECT_TRUE(info.ComputerName && !info.ComputerName->empty());
  EXPECT_TRUE(info.UserName && !info.UserName->empty());

  // The table counts what the system lists, by kind.
  uint32_t reported = 0;
  const std::vector<platform::RawDevice> listed = platform::ListRawDevices(reported);
  uint32_t kinds[3] = {0, 0, 0};
  // Types 0 and 1 have their own counters; 2 and above share the last, which keeps the index
  // inside the array.
  for (const platform::RawDevice& device : listed) ++kinds[device.type < 2 ? device.type : 2];
  const InputDeviceTable& devices = *gInputDeviceTable;
  EXPECT_EQ(devices.DeviceCount, reported);
  EXPECT_EQ(devices.MouseCount, kinds[0]);
  EXPECT_EQ(devices.KeyboardCount, kinds[1]);
  EXPECT_EQ(devices.HidCount, kinds[2]);

  // A registration failure is the only box start-up may show.
  const std::vector<testing::Box> registrationFailure{
      {"InitializeDevices()", "RegisterRawInputDevices() Fail!"}};
  EXPECT_TRUE(Recorded().boxes.empty() || Recorded().boxes == registrationFailure);
}

// Each listed device gets the name of its kind; systems that list none skip this.
TEST(Startup, ListedDevicesAreNamedByKind) {
  Recorded().Clear();
  InitializeGlobals();
  const InputDeviceTable& devices = *gInputDeviceTable;
  // Summed by kind, because DeviceCount holds the number the system reported, not the number of
  // devices listed.
  const uint32_t count = devices.MouseCount + devices.KeyboardCount + devices.HidCount;
  if (count == 0) GTEST_SKIP() << "this system lists no raw-input devices";
  // Checked before the loop, so that the slots read below stay within the device limit.
  ASSERT_LE(count, uint32_t(platform::kMaxRawDevices));
  const char* names[] = {"Mouse", "Keyboard", "Human Interface Device"};
  for (uint32_t i = 0; i < count; ++i) {
    const InputDevice* device = devices.Devices[i];
    ASSERT_TRUE(device);
    // Has to stop the test, because Kind is the index into names on the next line.
    ASSERT_LT(device->Kind, 3u);
    EXPECT_EQ(device->KindName, names[device->Kind]);
  }
}

// The cut is at the last backslash, so a dot in a folder name does no harm and the program needs
// no extension.
TEST(Startup, ProgramFolderHasNoTrailingBackslash) {
  struct Case {
    const char* program;
    const char* folder;
  } cases[] = {
      {"C:\\tools\\vellisk.exe", "C:\\tools"},
      {"C:\\my.tools\\vellisk.exe", "C:\\my.tools"},
      {"\\usr\\local\\bin\\vellisk", "\\usr\\local\\bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(ProgramFolderOf(c.program), c.folder);
  }
}

} // namespace
} // namespace vellisk
