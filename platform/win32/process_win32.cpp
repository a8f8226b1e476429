#include "platform/process.h"

#include <windows.h>

#include <vector>

namespace vellisk::platform {

static_assert(sizeof(STARTUPINFOA) == 68, "the start-up record of 32-bit Windows");

namespace {

// The process handle of the started child, its thread handle closed; null when none started.
HANDLE Start(const std::string& commandLine) {
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process{};
  // CreateProcessA may write into the command line, so it gets a private copy.
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return nullptr;
  CloseHandle(process.hThread);
  return process.hProcess;
}

} // namespace

bool StartHidden(const std::string& commandLine) {
  const HANDLE process = Start(commandLine);
  if (process) CloseHandle(process);
  return process != nullptr;
}

KeptChild StartHiddenKept(const std::string& commandLine) {
  return reinterpret_cast<KeptChild>(Start(commandLine));
}

void WaitForChild(KeptChild child) {
  if (!child) return;
  const HANDLE process = reinterpret_cast<HANDLE>(child);
  WaitForSingleObject(process, INFINITE);
  CloseHandle(process);
}

} // namespace vellisk::platform
