// The process-wide records. Each exists once, zero-filled at program start, never freed; the rest
// of the program reaches them through the pointers that InitializeGlobals sets.
#pragma once
#include "platform/raw_input.h"
#include "platform/system_facts.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vellisk {

struct LayoutSession;
struct LineReader;

struct MainWindowState {
  int32_t ClientWidth;  // drawing area, 320 at creation
  int32_t ClientHeight; // drawing area above the status bar, 240 at creation
  struct {
    int32_t left, top, right, bottom;
  } WindowRect;
  void* Instance;
  void* MainWindow;
  void* StatusWindow; // the most recently built status bar
  void* MainMenu;
  int32_t StatusShown; // 1 once the status bar exists; Resize then adds 20 pixels for it
};

struct SystemInfo {
  platform::ProcessorRecord Processor;
  platform::VersionRecord Version;
  std::optional<std::string> ComputerName;
  std::optional<std::string> OsName;
  std::optional<std::string> UserName;
  std::optional<std::string> SystemFolder;
  std::optional<std::string> ProgramFolder; // without a trailing backslash
};

struct InputDevice {
  uint32_t Kind; // 0 mouse, 1 keyboard, 2 other human interface device
  std::string KindName;
  std::string DeviceName;
  uintptr_t Handle;
  platform::RawDeviceInfo Info;
};

struct InputDeviceTable {
  InputDevice* Devices[platform::kMaxRawDevices];
  uint32_t DeviceCount;
  uint32_t RegisteredCount;
  uint32_t MouseCount;
  uint32_t KeyboardCount;
  uint32_t HidCount;
};

extern LayoutSession* gLayoutSession;
extern LineReader* gLineReader;
extern MainWindowState* gMainWindowState;
extern SystemInfo* gSystemInfo;
extern InputDeviceTable* gInputDeviceTable;

// The statically allocated instances behind the pointers.
LayoutSession& LayoutSessionInstance();
LineReader& LineReaderInstance();
MainWindowState& MainWindowStateInstance();
SystemInfo& SystemInfoInstance();
InputDeviceTable& InputDeviceTableInstance();

} // namespace vellisk
