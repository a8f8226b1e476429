// The process-wide layout session and the system survey that its SystemLink names. Each exists
// once, zero-filled at program start, never freed; the rest of the program reaches them through
// the pointers that InitializeGlobals sets. The survey is declared here, beside the session that
// links to it, because the build driver reads the program folder from it.
#pragma once
#include "platform/system_facts.h"

#include <optional>
#include <string>

namespace vellisk {

struct LayoutSession;

struct SystemInfo {
  platform::ProcessorRecord Processor;
  platform::VersionRecord Version;
  std::optional<std::string> ComputerName;
  std::optional<std::string> OsName;
  std::optional<std::string> UserName;
  std::optional<std::string> SystemFolder;
  std::optional<std::string> ProgramFolder; // without a trailing backslash
};

extern LayoutSession* gLayoutSession;
extern SystemInfo* gSystemInfo;

// The statically allocated instances behind the pointers.
LayoutSession& LayoutSessionInstance();
SystemInfo& SystemInfoInstance();

} // namespace vellisk
