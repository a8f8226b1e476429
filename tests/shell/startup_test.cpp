#include "shell/startup.h"

#include "layout/layout_session.h"
#include "platform/folders.h"
#include "shell/records.h"
#include "support/paths.h"
#include "tests/harness/recording_ui.h"

#include <gtest/gtest.h>

namespace vellisk {
namespace {

using testing::Recorded;

TEST(Startup, RecordsAreLinkedAndSurveyed) {
  Recorded().Clear();
  InitializeGlobals();
  ASSERT_TRUE(gLayoutSession && gLineReader && gMainWindowState && gSystemInfo && gInputDeviceTable);
  EXPECT_EQ(gLayoutSession->ReaderLink, gLineReader);
  EXPECT_EQ(gLayoutSession->SystemLink, gSystemInfo);
  EXPECT_EQ(gLayoutSession, &LayoutSessionInstance());

  const SystemInfo& info = *gSystemInfo;
  ASSERT_TRUE(info.ProgramFolder);
  EXPECT_EQ(*info.ProgramFolder, ProgramFolderOf(platform::ProgramFilePath()));
  EXPECT_NE(info.ProgramFolder->back(), '\\');
  EXPECT_EQ(info.Version.OSVersionInfoSize, 156u);
  EXPECT_TRUE(info.ComputerName && !info.ComputerName->empty());
  EXPECT_TRUE(info.UserName && !info.UserName->empty());

  const InputDeviceTable& devices = *gInputDeviceTable;
  EXPECT_LE(devices.MouseCount + devices.KeyboardCount + devices.HidCount,
            uint32_t(platform::kMaxRawDevices));
  for (uint32_t i = 0; i < devices.MouseCount + devices.KeyboardCount + devices.HidCount; ++i) {
    const InputDevice* device = devices.Devices[i];
    ASSERT_TRUE(device);
    const char* names[] = {"Mouse", "Keyboard", "Human Interface Device"};
    ASSERT_LT(device->Kind, 3u);
    EXPECT_EQ(device->KindName, names[device->Kind]);
  }
  // A registration failure is the only box start-up may show.
  for (const auto& box : Recorded().boxes) {
    EXPECT_EQ(box.caption, "InitializeDevices()");
    EXPECT_EQ(box.text, "RegisterRawInputDevices() Fail!");
  }
}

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
