/*
 * Fills the Windows-shaped records from uname, sysconf, the host name and the password database,
 * with fixed answers for facts that only Windows has.
 */
#include "platform/system_facts.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstring>

namespace vellisk::platform {

void QueryProcessor(ProcessorRecord& record) {
  // Fields not set below stay 0, as does the architecture on a machine other than x86_64.
  std::memset(&record, 0, sizeof(record));
  utsname name{};
  if (uname(&name) == 0 && std::strcmp(name.machine, "x86_64") == 0)
    record.ProcessorArchitecture = kArchitectureX64;
  record.PageSize = uint32_t(sysconf(_SC_PAGESIZE));
  record.NumberOfProcessors = uint32_t(sysconf(_SC_NPROCESSORS_ONLN));
  record.AllocationGranularity = 65536;
}

// There is no Windows version here: the record stays zero apart from its size, so no OS name.
bool QueryVersion(VersionRecord& record) { return true; }

bool IsServerR2() { return false; }

std::optional<std::string> QuerySystemFolder() { return std::string("\\usr\\lib"); }

std::optional<std::string> QueryComputerName() {
  char buffer[260] = {};
  // The last byte is held back, so the zeroed buffer still ends a name that fills the rest.
  if (gethostname(buffer, sizeof(buffer) - 1) != 0) return std::nullopt;
  return std::string(buffer);
}

std::optional<std::string> QueryUserName() {
  const passwd* entry = getpwuid(geteuid());
  if (!entry || !entry->pw_name) return std::nullopt;
  std::string name = entry->pw_name;
  // 259 characters still pass: with a terminator they fill 260 bytes.
  if (name.size() >= 260) return std::nullopt;
  return name;
}

bool InitCommonControls() { return true; }

} // namespace vellisk::platform
