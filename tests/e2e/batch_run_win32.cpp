/*
 * Runs the program beside a watcher process that logs message boxes, with files as the signals
 * between them. The watcher starts first, and the program only once the ready file exists; after
 * the program ends or is terminated, the stop file is written and the watcher waited for. Only
 * then is the log read, one box a line, and the program's standard output taken from its own file.
 */
#include "tests/e2e/batch_run.h"

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace fs = std::filesystem;

namespace vellisk::testing {

namespace {

constexpr DWORD kAllowedMs = 60000;

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  // The first call only counts the UTF-16 units, the second fills a string of that size. The
  // length is passed, so no terminating null is counted.
  const int units = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring wide(size_t(units), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), wide.data(), units);
  return wide;
}

// `output`, when given, is inherited as the child's standard output.
HANDLE Start(const std::wstring& commandLine, const fs::path& folder,
             HANDLE output = INVALID_HANDLE_VALUE) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  const bool redirected = output != INVALID_HANDLE_VALUE;
  if (redirected) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = output;
    startup.hStdError = INVALID_HANDLE_VALUE;
  }
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into its command line, so it gets a copy it can change.
  std::wstring line = commandLine;
  // Handles are inherited only when output is redirected, so the watcher, started without one,
  // receives none.
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, redirected, 0, nullptr,
                      folder.wstring().c_str(), &startup, &process))
    return nullptr;
  CloseHandle(process.hThread);
  return process.hProcess;
}

bool WaitForFile(const fs::path& path, std::chrono::seconds allowed) {
  const auto deadline = std::chrono::steady_clock::now() + allowed;
  while (!fs::exists(path)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Ends the process when it has not ended within the time allowed; true when it ended on its own.
bool Finish(HANDLE process, DWORD allowedMs) {
  const bool ended = WaitForSingleObject(process, allowedMs) == WAIT_OBJECT_0;
  if (!ended) {
    TerminateProcess(process, 1);
    // TerminateProcess returns before the process is gone; this wait lasts until it is.
    WaitForSingleObject(process, INFINITE);
  }
  return ended;
}

} // namespace

ProgramRun RunProgram(const fs::path& program, const std::string& arguments,
                      const fs::path& folder) {
  ProgramRun run;
  const fs::path log = folder / "boxwatch.log";
  const fs::path ready = log.wstring() + L".ready";
  const fs::path stop = log.wstring() + L".stop";
  const fs::path printed = folder / "vellisk.stdout";
  std::error_code ignored;
  // A ready file left by an earlier run would let the program start before this watcher is up, and
  // old log lines would count as new boxes.
  for (const auto& path : {log, ready, stop}) fs::remove(path, ignored);

  HANDLE watcher = Start(L"\"" + (TestProgramFolder() / "boxwatch.exe").wstring() + L"\" \"" +
                             log.wstring() + L"\" 120",
                         folder);
  if (!watcher) return run;
  if (WaitForFile(ready, std::chrono::seconds(30))) {
    // The TRUE makes the handle inheritable; without it the child could not write to the file.
    SECURITY_ATTRIBUTES inherited{sizeof(inherited), nullptr, TRUE};
    const HANDLE output = CreateFileW(printed.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                      &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE vellisk = Start(L"\"" + program.wstring() + L"\" " + Wide(arguments), folder, output);
    // The child holds its own inherited handle, so this one can go at once.
    if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
    if (vellisk) {
      run.finished = Finish(vellisk, kAllowedMs);
      DWORD code = 0;
      // A terminated run keeps exit code -1, not the 1 that Finish gives to TerminateProcess.
      if (run.finished && GetExitCodeProcess(vellisk, &code)) run.exitCode = int(code);
      CloseHandle(vellisk);
    }
  }
  // Written also when the watcher was never ready or the program did not start, so that each path
  // ends the watcher.
  std::ofstream(stop).put('\n');
  Finish(watcher, 10000);
  CloseHandle(watcher);

  // Each box is one line: caption, a tab, then the text.
  std::ifstream in(log, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    run.boxes.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  std::ifstream out(printed, std::ios::binary);
  run.output.assign(std::istreambuf_iterator<char>(out), {});
  // "a\r\nb" is found at 1 and loses its "\r"; the search goes on from the same place in the
  // shortened text.
  for (size_t at = run.output.find("\r\n"); at != std::string::npos; at = run.output.find("\r\n", at))
    run.output.erase(at, 1);
  return run;
}

fs::path TestProgramFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return fs::path(path).parent_path();
}

std::string MissingPrerequisite() {
  const char* display = std::getenv("DISPLAY");
  // An empty DISPLAY counts as none, like an unset one.
  if (!display || !*display)
    return "no display for the message boxes (run under scripts/with-display)";
  return {};
}

} // namespace vellisk::testing
