/*
 * Wraps the Win32 raw input calls that list, describe and register devices, and keeps no state
 * between calls. RawDeviceName and RawDeviceInformation take a handle from ListRawDevices, and the
 * two HID helpers unpack the record that RawDeviceInformation returns.
 */
#include "platform/raw_input.h"

#include <windows.h>

#include <cstring>

namespace vellisk::platform {

static_assert(sizeof(RID_DEVICE_INFO) == sizeof(RawDeviceInfo));
static_assert(sizeof(RAWINPUTDEVICE) == sizeof(RawRegistration));
// True only where a handle takes 4 bytes, so the file compiles for 32-bit targets alone.
static_assert(sizeof(RAWINPUTDEVICELIST) == 8);

// reportedCount keeps the system's count even when the second call fails, as it does with more
// than kMaxRawDevices devices; the returned list is then empty.
std::vector<RawDevice> ListRawDevices(uint32_t& reportedCount) {
  UINT count = 0;
  reportedCount = 0;
  if (GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST)) == UINT(-1)) return {};
  reportedCount = count;
  RAWINPUTDEVICELIST list[kMaxRawDevices];
  UINT room = kMaxRawDevices;
  const UINT listed = GetRawInputDeviceList(list, &room, sizeof(RAWINPUTDEVICELIST));
  std::vector<RawDevice> devices;
  if (listed == UINT(-1)) return devices;
  for (UINT i = 0; i < listed && i < UINT(kMaxRawDevices); ++i)
    devices.push_back({reinterpret_cast<uintptr_t>(list[i].hDevice), list[i].dwType});
  return devices;
}

std::string RawDeviceName(uintptr_t handle) {
  char name[260] = {};
  UINT size = sizeof(name);
  GetRawInputDeviceInfoA(reinterpret_cast<HANDLE>(handle), RIDI_DEVICENAME, name, &size);
  name[sizeof(name) - 1] = '\0';
  return name;
}

RawDeviceInfo RawDeviceInformation(uintptr_t handle) {
  RID_DEVICE_INFO info{};
  // The call checks cbSize, so it has to be set first.
  info.cbSize = sizeof(info);
  UINT size = sizeof(info);
  GetRawInputDeviceInfoA(reinterpret_cast<HANDLE>(handle), RIDI_DEVICEINFO, &info, &size);
  RawDeviceInfo record;
  std::memcpy(&record, &info, sizeof(record));
  return record;
}

// For a HID device, 0x00060001 in Data[3] gives page 1 and usage 6; other device types keep other
// fields there.
uint16_t HidUsagePage(const RawDeviceInfo& info) { return uint16_t(info.Data[3] & 0xFFFF); }
uint16_t HidUsage(const RawDeviceInfo& info) { return uint16_t(info.Data[3] >> 16); }

bool RegisterRawDevices(const std::vector<RawRegistration>& entries) {
  std::vector<RAWINPUTDEVICE> devices(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    devices[i].usUsagePage = entries[i].UsagePage;
    devices[i].usUsage = entries[i].Usage;
    devices[i].dwFlags = entries[i].Flags;
    // With no target window, input follows the keyboard focus.
    devices[i].hwndTarget = nullptr;
  }
  return RegisterRawInputDevices(devices.data(), UINT(devices.size()), sizeof(RAWINPUTDEVICE)) !=
         FALSE;
}

uint32_t CountRegisteredRawDevices() {
  UINT count = 0;
  GetRegisteredRawInputDevices(nullptr, &count, sizeof(RAWINPUTDEVICE));
  return count;
}

} // namespace vellisk::platform
