// Drives a real vellisk.exe from outside, as a user would: the program is copied into a fresh
// folder with stand-ins for the outside tools, started there with an empty command line, and
// reached through its windows only. Boxes are logged and closed by the box watcher.
#pragma once
#include "tests/harness/temp_folder.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace vellisk::windowtest {

// Polls until `done` holds or the time is up; the result of the last poll.
bool WaitFor(const std::function<bool()>& done, DWORD milliseconds = 10000);

// The file next to the running test program, or below it (relative path with backslashes).
std::string BesideTests(const std::string& relative);

class BoxWatch {
public:
  explicit BoxWatch(const std::string& logPath);
  ~BoxWatch();
  // The logged boxes so far, one "caption<TAB>text" per entry.
  std::vector<std::string> Lines() const;
  // Waits until at least `count` boxes have been logged; the boxes logged by then.
  std::vector<std::string> WaitForLines(size_t count, DWORD milliseconds = 10000) const;

private:
  std::string log_;
  PROCESS_INFORMATION process_{};
};

// Gives one resource of a program file new contents.
bool ReplaceResource(const std::string& program, LPCSTR type, LPCSTR name,
                     const std::string& bytes);

class WindowSession {
public:
  // Lays out the folder (vellisk.exe, utility\ stand-ins, disc\ tree), lets `prepare` change the
  // program's copy, starts the box watcher and the program, and waits for its main window unless
  // none is expected.
  using Preparation = std::function<void(const std::string& program)>;
  explicit WindowSession(const Preparation& prepare = {}, bool expectWindow = true);
  ~WindowSession();

  testing::TempFolder& folder() { return folder_; }
  BoxWatch& boxes() { return *boxes_; }
  HWND main() const { return main_; }
  DWORD processId() const { return info_.dwProcessId; }

  // The status bar now shown on the main window, or none.
  HWND StatusBar() const;
  // The text of one status-bar part, read through a buffer inside the program.
  std::string StatusText(int part) const;
  // The right edges of the status-bar parts.
  std::vector<int> StatusParts() const;
  // Waits until the status bar shows both texts.
  bool WaitForStatus(const std::string& part0, const std::string& part1,
                     DWORD milliseconds = 10000) const;

  RECT ClientRect() const;
  RECT WindowRect() const;

  // Queues a menu command, as the menu would.
  void Command(int id) const;
  // A visible top-level dialog of the program with this caption, or none.
  HWND Dialog(const std::wstring& caption) const;
  HWND WaitForDialog(const std::wstring& caption, DWORD milliseconds = 10000) const;
  bool WaitForDialogGone(HWND dialog, DWORD milliseconds = 10000) const;

  // The text of a control of one of the program's windows, by WM_GETTEXT.
  static std::string ControlText(HWND window, int id);

  // Posts WM_DROPFILES with a DROPFILES block built inside the program's own memory.
  bool Drop(const std::vector<std::string>& paths) const;

  // Waits for the program to end; its exit code, or STILL_ACTIVE when it did not.
  DWORD WaitForExit(DWORD milliseconds = 10000) const;

  // Lines of NAME.args written by a stand-in tool in the program's folder; empty when none.
  std::vector<std::string> ToolLines(const std::string& name) const;

private:
  testing::TempFolder folder_;
  BoxWatch* boxes_ = nullptr;
  PROCESS_INFORMATION info_{};
  HWND main_ = nullptr;
};

} // namespace vellisk::windowtest
