/*
 * Runs the program under test as a separate process and lets tests steer it through window
 * messages. A session prepares a folder, starts the box watcher and then the program, and keeps
 * the process record that the later window searches, memory reads and exit checks depend on.
 * Waiting is done by polling a condition through WaitFor, since the two processes share no event.
 * Control texts come back by messages with a time limit, and those that fill a caller's buffer use
 * memory allocated inside the program. Teardown ends the program first, then the watcher, and
 * lastly the folder goes with its member.
 */
#include "tests/window/window_session.h"

#include <commctrl.h>
#include <shlobj.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace vellisk::windowtest {

namespace {

constexpr DWORD kPoll = 20;
constexpr UINT kReplyTime = 5000;

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// `arguments` is appended directly after the quoted program path, so a non-empty value has to
// bring its own leading space. On failure the zeroed record comes back, which End recognises by
// its null process handle.
PROCESS_INFORMATION Start(const std::string& program, const std::string& arguments,
                          const std::string& folder) {
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  std::string commandLine = Quoted(program) + arguments;
  // CreateProcess may write to the command line, hence the modifiable data() of a local string.
  if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.c_str(), &startup, &info))
    return PROCESS_INFORMATION{};
  return info;
}

// Accepts a record whose start failed, and clears it at the end so that a second call does
// nothing. With `terminate` false the process gets up to ten seconds to leave by itself.
void End(PROCESS_INFORMATION& info, bool terminate) {
  if (!info.hProcess) return;
  // A zero timeout merely asks whether the process is still running; one that has already ended is
  // not terminated.
  if (terminate && WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT)
    TerminateProcess(info.hProcess, 1);
  WaitForSingleObject(info.hProcess, 10000);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  info = PROCESS_INFORMATION{};
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

std::wstring CaptionOf(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

struct Search {
  DWORD processId;
  std::wstring className;
  const std::wstring* caption; // any caption when null
  HWND found;
};

// Returning TRUE moves the enumeration on to the next window, and FALSE stops it at the first
// match.
BOOL CALLBACK Visit(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId || !IsWindowVisible(window)) return TRUE;
  if (ClassOf(window) != search->className) return TRUE;
  if (search->caption && CaptionOf(window) != *search->caption) return TRUE;
  search->found = window;
  return FALSE;
}

HWND TopLevel(DWORD processId, const std::wstring& className, const std::wstring* caption) {
  Search search{processId, className, caption, nullptr};
  EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A file that cannot be opened gives an empty list. Binary mode leaves the carriage returns in
// place, so each is stripped here.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A buffer inside the program, for control messages that write into the caller's memory.
class RemoteBuffer {
public:
  RemoteBuffer(HANDLE process, size_t size) : process_(process), size_(size) {
    address_ = VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  }
  ~RemoteBuffer() {
    // MEM_RELEASE requires a size of zero and frees the whole reservation.
    if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
  }
  RemoteBuffer(const RemoteBuffer&) = delete;
  RemoteBuffer& operator=(const RemoteBuffer&) = delete;

  // This address is valid in the other process, so it may be put in a message but not dereferenced
  // here.
  LPARAM address() const { return reinterpret_cast<LPARAM>(address_); }
  std::string Read() const {
    std::string bytes(size_, '\0');
    ReadProcessMemory(process_, address_, bytes.data(), size_, nullptr);
    return bytes;
  }

private:
  HANDLE process_;
  size_t size_;
  void* address_;
};

// The return value tells whether the window replied in time; the message's own result goes to
// `answer`, where zero can be a valid reply.
bool Ask(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR& answer) {
  return SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kReplyTime,
                             &answer) != 0;
}

} // namespace

bool WaitFor(const std::function<bool()>& done, DWORD milliseconds) {
  const DWORD start = GetTickCount();
  while (!done()) {
    // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32 ms.
    // The condition is tried once more after the time is up, so a change during the last sleep
    // still counts.
    if (GetTickCount() - start > milliseconds) return done();
    Sleep(kPoll);
  }
  return true;
}

std::string BesideTests(const std::string& relative) {
  char module[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, module, MAX_PATH);
  std::string folder = module;
  // Cuts at the last backslash: "C:\t\a.exe" becomes "C:\t".
  folder.resize(folder.find_last_of('\\'));
  return folder + "\\" + relative;
}

BoxWatch::BoxWatch(const std::string& logPath) : log_(logPath) {
  const std::string watcher = BesideTests("boxwatch.exe");
  process_ = Start(watcher, " " + Quoted(log_) + " 600", ".");
  WaitFor([&] { return Exists(log_ + ".ready"); });
}

BoxWatch::~BoxWatch() {
  // The existence of the .stop file is the signal, so it is closed empty; End then waits for the
  // watcher to leave.
  if (std::FILE* stop = std::fopen((log_ + ".stop").c_str(), "wb")) std::fclose(stop);
  End(process_, false);
}

std::vector<std::string> BoxWatch::Lines() const { return ReadLines(log_); }

std::vector<std::string> BoxWatch::WaitForLines(size_t count, DWORD milliseconds) const {
  std::vector<std::string> lines;
  // Each poll replaces `lines`, so after a timeout the caller gets what was logged, possibly fewer
  // than `count`.
  WaitFor([&] { return (lines = Lines()).size() >= count; }, milliseconds);
  return lines;
}

bool ReplaceResource(const std::string& program, LPCSTR type, LPCSTR name,
                     const std::string& bytes) {
  HANDLE update = BeginUpdateResourceA(program.c_str(), FALSE);
  if (!update) return false;
  constexpr WORD kEnglishUs = 1033;
  std::string data = bytes;
  const bool replaced =
      UpdateResourceA(update, type, name, kEnglishUs, data.data(), DWORD(data.size())) != 0;
  // The second argument discards the pending update, so a failed replacement leaves the program
  // file as it was.
  return EndUpdateResourceA(update, !replaced) && replaced;
}

WindowSession::WindowSession(const Preparation& prepare, bool expectWindow) {
  const std::string home = folder_.AppPath();
  const std::string program = home + "\\vellisk.exe";
  CopyFileA(BesideTests(VELLISK_PROGRAM).c_str(), program.c_str(), FALSE);
  CreateDirectoryA((home + "\\utility").c_str(), nullptr);
  for (const char* tool : {"buildcd", "stripiso", "sectrim"})
    CopyFileA(BesideTests("argrecorder.exe").c_str(),
              (home + "\\utility\\" + tool + ".exe").c_str(), FALSE);
  folder_.Write("disc\\SYSTEM.CNF", std::string("BOOT = cdrom:\\SLUS_007.47;1\r\n"));

  // Must come before Start, because Windows does not let the file of a running program be
  // rewritten.
  if (prepare) prepare(program);

  // Started ahead of the program so that boxes shown during its startup are covered too.
  boxes_ = new BoxWatch(home + "\\boxes.log");
  info_ = Start(program, "", home);
  if (!expectWindow) return;
  const std::wstring className = L"vellisk";
  WaitFor([&] { return (main_ = TopLevel(info_.dwProcessId, className, nullptr)) != nullptr; });
}

WindowSession::~WindowSession() {
  End(info_, true);
  // Scripts started by a build finish within moments; the folder goes when they are done.
  Sleep(200);
  // The log lies in the session's folder, so the watcher has to end before folder_ is destroyed
  // after this body.
  delete boxes_;
}

HWND WindowSession::StatusBar() const {
  return FindWindowExW(main_, nullptr, STATUSCLASSNAMEW, nullptr);
}

std::string WindowSession::StatusText(int part) const {
  HWND bar = StatusBar();
  if (!bar) return "<no status bar>";
  DWORD_PTR measured = 0;
  if (!Ask(bar, SB_GETTEXTLENGTHA, WPARAM(part), 0, measured)) return "<no answer>";
  // The low word holds the length without the zero, the high word the drawing style. "READY" gives
  // 5, so 6 bytes are reserved and the final resize drops the zero.
  const size_t length = LOWORD(measured);
  // The system does not carry SB_GETTEXT buffers across processes as it does for WM_GETTEXT, so
  // the bar needs an address of its own process.
  RemoteBuffer buffer(info_.hProcess, length + 1);
  DWORD_PTR ignored = 0;
  if (!Ask(bar, SB_GETTEXTA, WPARAM(part), buffer.address(), ignored)) return "<no answer>";
  std::string text = buffer.Read();
  text.resize(length);
  return text;
}

std::vector<int> WindowSession::StatusParts() const {
  HWND bar = StatusBar();
  if (!bar) return {};
  constexpr int kMostParts = 8;
  RemoteBuffer buffer(info_.hProcess, kMostParts * sizeof(int));
  DWORD_PTR count = 0;
  if (!Ask(bar, SB_GETPARTS, kMostParts, buffer.address(), count)) return {};
  const std::string bytes = buffer.Read();
  std::vector<int> edges(count);
  std::memcpy(edges.data(), bytes.data(), count * sizeof(int));
  return edges;
}

bool WindowSession::WaitForStatus(const std::string& part0, const std::string& part1,
                                  DWORD milliseconds) const {
  return WaitFor([&] { return StatusText(0) == part0 && StatusText(1) == part1; }, milliseconds);
}

RECT WindowSession::ClientRect() const {
  RECT r{};
  GetClientRect(main_, &r);
  return r;
}

RECT WindowSession::WindowRect() const {
  RECT r{};
  GetWindowRect(main_, &r);
  return r;
}

// Posted, not sent: a command that opens a modal dialog would otherwise hold the caller until that
// dialog closed.
void WindowSession::Command(int id) const { PostMessageW(main_, WM_COMMAND, WPARAM(id), 0); }

HWND WindowSession::Dialog(const std::wstring& caption) const {
  // "#32770" is the system's window class for dialogs.
  return TopLevel(info_.dwProcessId, L"#32770", &caption);
}

HWND WindowSession::WaitForDialog(const std::wstring& caption, DWORD milliseconds) const {
  HWND dialog = nullptr;
  WaitFor([&] { return (dialog = Dialog(caption)) != nullptr; }, milliseconds);
  return dialog;
}

bool WindowSession::WaitForDialogGone(HWND dialog, DWORD milliseconds) const {
  // A dialog that is hidden but not destroyed counts as gone.
  return WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, milliseconds);
}

std::string WindowSession::ControlText(HWND window, int id) {
  HWND control = GetDlgItem(window, id);
  if (!control) return "<no control>";
  char text[256] = {};
  DWORD_PTR ignored = 0;
  // WM_GETTEXT is carried across processes by the system, buffer included.
  if (!Ask(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), ignored))
    return "<no answer>";
  return text;
}

bool WindowSession::Drop(const std::vector<std::string>& paths) const {
  // What the shell hands a window: a DROPFILES header, then the 8-bit names, each ended by a
  // zero, and one more zero. The handle is the block's address in the receiving process, as for
  // fixed global memory, so DragQueryFileA and DragFinish work on it there.
  std::string names;
  // For "a" and "bc" the names take 6 bytes: a, zero, b, c, zero, zero.
  for (const std::string& path : paths) names += path + '\0';
  names += '\0';
  DROPFILES header{};
  // The offset from the start of the block to the first name, which follows the header directly.
  header.pFiles = sizeof(DROPFILES);
  header.fWide = FALSE;
  std::string block(reinterpret_cast<const char*>(&header), sizeof(header));
  block += names;
  void* remote = VirtualAllocEx(info_.hProcess, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE,
                                PAGE_READWRITE);
  if (!remote) return false;
  if (!WriteProcessMemory(info_.hProcess, remote, block.data(), block.size(), nullptr))
    return false;
  // True means the message was queued, not that the files were handled. The block is left
  // allocated because the program reads it later.
  return PostMessageW(main_, WM_DROPFILES, WPARAM(remote), 0) != 0;
}

DWORD WindowSession::WaitForExit(DWORD milliseconds) const {
  WaitForSingleObject(info_.hProcess, milliseconds);
  // Exit code 259 equals STILL_ACTIVE, so a program ending with it would look as if it were still
  // running.
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(info_.hProcess, &code);
  return code;
}

std::vector<std::string> WindowSession::ToolLines(const std::string& name) const {
  return ReadLines(folder_.AppPath() + "\\" + name + ".args");
}

} // namespace vellisk::windowtest
