#include "shell/startup.h"

#include "layout/layout_session.h"
#include "platform/folders.h"
#include "shell/os_name.h"
#include "shell/records.h"
#include "support/format.h"
#include "support/messages.h"
#include "support/paths.h"

#include <vector>

namespace vellisk {

namespace {

// Exact-length copies made through "%s".
std::optional<std::string> Copied(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return FormatString("%s", text->c_str());
}

// By the platform's device type: 0 mouse, 1 keyboard, 2 other human interface device, whose
// registration takes the usage page and usage from the device's own information.
struct KindRow {
  const char* name;
  uint16_t usagePage;
  uint16_t usage;
};
constexpr KindRow kKinds[] = {
    {"Mouse", 1, 2}, {"Keyboard", 1, 6}, {"Human Interface Device", 0, 0}};
constexpr uint32_t kHidKind = 2;

} // namespace

// DirectoryOf of a Windows program path ("C:\tools\vellisk.exe" gives "C:\tools"). A program file
// without an extension (as on posix) would be taken for a folder by DirectoryOf's dot rule, so the
// name is cut off at its last backslash whatever it holds; for a name with a dot that is the same.
std::string ProgramFolderOf(const std::string& programPath) {
  const std::string path = DirectoryOf("%s", programPath.c_str());
  const size_t slash = programPath.rfind('\\');
  if (path == programPath && slash != std::string::npos) return programPath.substr(0, slash);
  return path;
}

namespace {

// The queries that may stop early: 0 when all succeeded, 1 at the first that failed.
int SurveySystem(SystemInfo& info) {
  platform::QueryProcessor(info.Processor);

  info.SystemFolder = Copied(platform::QuerySystemFolder());
  if (!info.SystemFolder) return 1;

  info.Version.OSVersionInfoSize = sizeof(platform::VersionRecord);
  platform::QueryVersion(info.Version);
  const OsFacts facts{info.Version.ProductType,  info.Version.MajorVersion,
                      info.Version.MinorVersion, info.Processor.ProcessorArchitecture,
                      platform::IsServerR2(),    info.Version.SuiteMask};
  info.OsName = OsNameFor(facts);

  info.ComputerName = Copied(platform::QueryComputerName());
  if (!info.ComputerName) return 1;
  info.UserName = Copied(platform::QueryUserName());
  return info.UserName ? 0 : 1;
}

} // namespace

void InitializeGlobals() {
  gLayoutSession = &LayoutSessionInstance();
  gLineReader = &LineReaderInstance();
  gMainWindowState = &MainWindowStateInstance();
  gInputDeviceTable = &InputDeviceTableInstance();
  gSystemInfo = &SystemInfoInstance();
  gLayoutSession->ReaderLink = gLineReader;
  gLayoutSession->SystemLink = gSystemInfo;
  InitializeSystemInfo();
  InitializeDevices();
}

// The build finds its tree and its script through ProgramFolder alone, so it is set whatever the
// other queries do: a user without a name (no passwd entry) or a computer without one would
// otherwise leave it empty, and the build would work at the root of the drive. The other fields
// stop at the first query that fails.
int InitializeSystemInfo() {
  SystemInfo& info = *gSystemInfo;
  const std::string program = platform::ProgramFilePath();
  if (!program.empty()) info.ProgramFolder = ProgramFolderOf(program);
  return SurveySystem(info);
}

int InitializeDevices() {
  InputDeviceTable& table = *gInputDeviceTable;
  const std::vector<platform::RawDevice> listed = platform::ListRawDevices(table.DeviceCount);
  table.MouseCount = table.KeyboardCount = table.HidCount = 0;

  std::vector<platform::RawRegistration> entries;
  for (size_t i = 0; i < listed.size(); ++i) {
    auto* device = new InputDevice{};
    device->DeviceName = platform::RawDeviceName(listed[i].handle);
    device->Info = platform::RawDeviceInformation(listed[i].handle);
    device->Handle = listed[i].handle;
    device->Kind = listed[i].type < kHidKind ? listed[i].type : kHidKind;
    device->KindName = kKinds[device->Kind].name;
    uint32_t* counts[] = {&table.MouseCount, &table.KeyboardCount, &table.HidCount};
    ++*counts[device->Kind];
    platform::RawRegistration entry{};
    entry.UsagePage = kKinds[device->Kind].usagePage;
    entry.Usage = kKinds[device->Kind].usage;
    if (device->Kind == kHidKind) {
      entry.UsagePage = platform::HidUsagePage(device->Info);
      entry.Usage = platform::HidUsage(device->Info);
    }
    table.Devices[i] = device;
    entries.push_back(entry);
  }

  table.RegisteredCount = 0;
  if (platform::RegisterRawDevices(entries))
    table.RegisteredCount = platform::CountRegisteredRawDevices();
  else
    ShowMessage("InitializeDevices()", kFailFormat, "RegisterRawInputDevices()");
  return 0;
}

} // namespace vellisk
