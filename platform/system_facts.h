// System facts for the start-up survey. The records keep the layout of the Win32 records they
// stand for, so the survey fills them the same way in both builds.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace vellisk::platform {

#pragma pack(push, 4)
struct ProcessorRecord { // SYSTEM_INFO
  uint16_t ProcessorArchitecture;
  uint16_t Reserved;
  uint32_t PageSize;
  uint32_t MinimumApplicationAddress;
  uint32_t MaximumApplicationAddress;
  uint32_t ActiveProcessorMask;
  uint32_t NumberOfProcessors;
  uint32_t ProcessorType;
  uint32_t AllocationGranularity;
  uint16_t ProcessorLevel;
  uint16_t ProcessorRevision;
};
static_assert(sizeof(ProcessorRecord) == 36);

struct VersionRecord { // OSVERSIONINFOEXA
  uint32_t OSVersionInfoSize;
  uint32_t MajorVersion;
  uint32_t MinorVersion;
  uint32_t BuildNumber;
  uint32_t PlatformId;
  char CSDVersion[128];
  uint16_t ServicePackMajor;
  uint16_t ServicePackMinor;
  uint16_t SuiteMask;
  uint8_t ProductType;
  uint8_t Reserved;
};
static_assert(sizeof(VersionRecord) == 156);
#pragma pack(pop)

constexpr uint16_t kArchitectureX64 = 9;
constexpr uint16_t kSuiteWhs = 0x8000;

void QueryProcessor(ProcessorRecord& record);
bool QueryVersion(VersionRecord& record); // the caller sets OSVersionInfoSize to 156 first
bool IsServerR2();                        // GetSystemMetrics(SM_SERVERR2) != 0

// Each reads into a buffer of 260 bytes; empty optional on failure.
std::optional<std::string> QuerySystemFolder();
std::optional<std::string> QueryComputerName();
std::optional<std::string> QueryUserName();

// Prepares the common controls (every class). False when that fails.
bool InitCommonControls();

} // namespace vellisk::platform
