/*
 * Asks Windows for facts about the machine and its user, and hands them on as raw records, flags
 * or strings; a string query that fails gives nullopt. No query depends on another.
 */
#include "platform/system_facts.h"

#include <windows.h>
#include <commctrl.h>
#include <lmcons.h>

#include <cstring>

namespace vellisk::platform {

static_assert(sizeof(SYSTEM_INFO) == sizeof(ProcessorRecord));
static_assert(sizeof(OSVERSIONINFOEXA) == sizeof(VersionRecord));

void QueryProcessor(ProcessorRecord& record) {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  std::memcpy(&record, &info, sizeof(record));
}

bool QueryVersion(VersionRecord& record) {
  OSVERSIONINFOEXA info;
  // Copied in before the call because GetVersionExA reads the structure's size from it, so the
  // caller must have filled that field of the record.
  std::memcpy(&info, &record, sizeof(info));
  const BOOL ok = GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info));
  std::memcpy(&record, &info, sizeof(record));
  return ok != FALSE;
}

bool IsServerR2() { return GetSystemMetrics(SM_SERVERR2) != 0; }

std::optional<std::string> QuerySystemFolder() {
  char buffer[260] = {};
  const UINT length = GetSystemDirectoryA(buffer, sizeof(buffer));
  // On success length leaves out the terminator; for a buffer too small it is the size needed,
  // hence the second test.
  if (length == 0 || length >= sizeof(buffer)) return std::nullopt;
  return std::string(buffer, length);
}

std::optional<std::string> QueryComputerName() {
  char buffer[260] = {};
  DWORD size = sizeof(buffer);
  if (!GetComputerNameA(buffer, &size)) return std::nullopt;
  return std::string(buffer);
}

std::optional<std::string> QueryUserName() {
  char buffer[260] = {};
  DWORD size = sizeof(buffer);
  if (!GetUserNameA(buffer, &size)) return std::nullopt;
  return std::string(buffer);
}

bool InitCommonControls() {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof(controls); // 8
  controls.dwICC = 0xFFFF;
  return InitCommonControlsEx(&controls) != FALSE;
}

} // namespace vellisk::platform
