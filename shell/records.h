// The process-wide records. Each exists once, zero-filled at program start, never freed; the rest
// of the program reaches them through the pointers that InitializeGlobals sets. The session, the
// survey and the line reader are declared in the lowest layer that reaches them; the window's
// state and the device table belong to this layer alone.
#pragma once
#include "layout/records.h"
#include "platform/raw_input.h"
#include "support/records.h"

#include <cstdint>
#include <string>

namespace vellisk {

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

extern MainWindowState* gMainWindowState;
extern InputDeviceTable* gInputDeviceTable;

// The statically allocated instances behind the pointers.
MainWindowState& MainWindowStateInstance();
InputDeviceTable& InputDeviceTableInstance();

} // namespace vellisk
