// Raw-input devices: listing and registration for the program.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vellisk::platform {

constexpr int kMaxRawDevices = 64; // the listing and registration work areas

#pragma pack(push, 4)
struct RawDeviceInfo { // RID_DEVICE_INFO, 32 bytes
  uint32_t Size;
  uint32_t Type;
  uint32_t Data[6]; // for a human interface device: vendor, product, version, usage page | usage
};
static_assert(sizeof(RawDeviceInfo) == 32);

struct RawRegistration { // RAWINPUTDEVICE, 12 bytes on 32-bit Windows
  uint16_t UsagePage;
  uint16_t Usage;
  uint32_t Flags;
  uint32_t Target;
};
static_assert(sizeof(RawRegistration) == 12);
#pragma pack(pop)

struct RawDevice {
  uintptr_t handle = 0;
  uint32_t type = 0; // 0 mouse, 1 keyboard, 2 other human interface device
};

// The first kMaxRawDevices devices of the system's list, and the number the system reports.
std::vector<RawDevice> ListRawDevices(uint32_t& reportedCount);
std::string RawDeviceName(uintptr_t handle);          // read into a 260-character buffer
RawDeviceInfo RawDeviceInformation(uintptr_t handle); // size field 32

// The usage page and usage of a human interface device, from its information record.
uint16_t HidUsagePage(const RawDeviceInfo& info);
uint16_t HidUsage(const RawDeviceInfo& info);

// RegisterRawInputDevices; true on success.
bool RegisterRawDevices(const std::vector<RawRegistration>& entries);
// GetRegisteredRawInputDevices: the number of classes registered for the program.
uint32_t CountRegisteredRawDevices();

} // namespace vellisk::platform
