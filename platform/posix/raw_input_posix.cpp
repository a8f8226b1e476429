/*
 * Gives fixed answers in place of raw input: the device list and names come back empty, and a
 * registration succeeds without being recorded, so the registered count stays 0.
 */
#include "platform/raw_input.h"

namespace vellisk::platform {

// No raw-input devices are offered on this system; registering none succeeds.
std::vector<RawDevice> ListRawDevices(uint32_t& reportedCount) {
  reportedCount = 0;
  return {};
}

std::string RawDeviceName(uintptr_t) { return {}; }

RawDeviceInfo RawDeviceInformation(uintptr_t) {
  RawDeviceInfo info{};
  info.Size = sizeof(info);
  return info;
}

// For Data[3] = 0x00060001 this gives page 1, and HidUsage gives 6.
uint16_t HidUsagePage(const RawDeviceInfo& info) { return uint16_t(info.Data[3] & 0xFFFF); }
uint16_t HidUsage(const RawDeviceInfo& info) { return uint16_t(info.Data[3] >> 16); }

bool RegisterRawDevices(const std::vector<RawRegistration>&) { return true; }

uint32_t CountRegisteredRawDevices() { return 0; }

} // namespace vellisk::platform
