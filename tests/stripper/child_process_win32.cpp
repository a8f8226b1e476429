/*
 * Runs the child through CreateProcessA: the constructor opens inheritable handles for the
 * standard streams, joins program and arguments into one quoted command line and starts the
 * process. Afterwards the parent keeps only the process and thread handles and the pipe's write
 * end. WaitFor waits on the process handle and stores the exit code; the destructor terminates the
 * child only when no code has been stored.
 */
#include "tests/stripper/child_process.h"

#include <stdexcept>
#include <windows.h>

namespace vellisk::testing {

struct ChildProcess::System {
  PROCESS_INFORMATION process{};
  HANDLE keys = nullptr; // write end of the standard-input pipe
  std::optional<int> status;
};

namespace {

// One argument as the C runtime's command-line parser gives it back: quoted when empty or when it
// holds blanks or quotes, backslashes doubled only where a quote follows them.
void AppendArgument(std::string& line, const std::string& arg) {
  if (!line.empty()) line += ' ';
  // Backslashes alone need no quoting, so C:\dir goes through as it is.
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
    line += arg;
    return;
  }
  line += '"';
  std::size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Before a quote the held backslashes are doubled and one more escapes the quote: one
    // backslash and a quote become three backslashes and a quote. Before other characters they go
    // out unchanged.
    line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    line += c;
  }
  // The closing quote comes next, so trailing backslashes are doubled too; otherwise the last one
  // would escape it.
  line.append(backslashes * 2, '\\');
  line += '"';
}

HANDLE InheritableFile(const std::filesystem::path& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  // Sharing for reading lets a test read the output file while the child still has it open.
  const HANDLE file =
      CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path.string());
  return file;
}

} // namespace

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& args, ChildInput input,
                           const std::filesystem::path& out_file,
                           const std::filesystem::path& err_file)
    : system_(std::make_unique<System>()) {
  STARTUPINFOA start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  HANDLE pipe_read = nullptr;
  switch (input) {
  case ChildInput::Closed: start.hStdInput = nullptr; break;
  case ChildInput::Empty:
    start.hStdInput = InheritableFile(L"NUL", GENERIC_READ, OPEN_EXISTING);
    break;
  case ChildInput::Pipe: {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    if (!CreatePipe(&pipe_read, &system_->keys, &inherit, 0))
      throw std::runtime_error("CreatePipe failed");
    // CreatePipe made both ends inheritable. The child must not get the write end, or its input
    // would stay open after the parent closes this one.
    SetHandleInformation(system_->keys, HANDLE_FLAG_INHERIT, 0);
    start.hStdInput = pipe_read;
    break;
  }
  }
  start.hStdOutput = InheritableFile(out_file, GENERIC_WRITE, CREATE_ALWAYS);
  start.hStdError = InheritableFile(err_file, GENERIC_WRITE, CREATE_ALWAYS);

  std::string line;
  AppendArgument(line, program.string());
  for (const std::string& arg : args) AppendArgument(line, arg);
  const BOOL started = CreateProcessA(program.string().c_str(), line.data(), nullptr, nullptr, TRUE,
                                      0, nullptr, nullptr, &start, &system_->process);
  // A started child holds its own inherited copies, so the parent's are closed either way. For a
  // pipe, hStdInput is pipe_read, which closes that end too.
  for (HANDLE handle : {start.hStdInput, start.hStdOutput, start.hStdError})
    if (handle) CloseHandle(handle);
  if (!started) throw std::runtime_error("CreateProcess failed for " + program.string());
}

ChildProcess::~ChildProcess() {
  if (system_->keys) CloseHandle(system_->keys);
  if (!system_->process.hProcess) return;
  if (!system_->status) {
    TerminateProcess(system_->process.hProcess, 255);
    // TerminateProcess returns before the process is gone; the wait makes sure it has ended when
    // the destructor returns.
    WaitForSingleObject(system_->process.hProcess, INFINITE);
  }
  CloseHandle(system_->process.hThread);
  CloseHandle(system_->process.hProcess);
}

void ChildProcess::Type(const std::string& text) {
  DWORD written = 0;
  if (!WriteFile(system_->keys, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
      written != text.size())
    throw std::runtime_error("writing to the child failed");
}

std::optional<int> ChildProcess::WaitFor(std::chrono::milliseconds limit) {
  if (system_->status) return system_->status;
  if (WaitForSingleObject(system_->process.hProcess, static_cast<DWORD>(limit.count())) !=
      WAIT_OBJECT_0)
    return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(system_->process.hProcess, &code);
  system_->status = static_cast<int>(code);
  return system_->status;
}

std::filesystem::path ThisProgramFolder() {
  wchar_t name[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, name, MAX_PATH);
  return std::filesystem::path(std::wstring(name, length)).parent_path();
}

} // namespace vellisk::testing
