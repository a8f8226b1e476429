// The box watcher: logs the caption and text of every message box that appears on the display
// and presses its OK button. Usage: boxwatch LOGFILE [SECONDS]
// It ends when LOGFILE.stop exists or after SECONDS (default 300). Each box becomes one line,
// "caption<TAB>text", in UTF-8; line breaks inside the text are written as \n.
#include <windows.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), bytes, nullptr,
                      nullptr);
  return out;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

std::wstring TextOf(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(size_t(length) + 1, L'\0');
  GetWindowTextW(window, text.data(), length + 1);
  text.resize(size_t(length));
  return text;
}

BOOL CALLBACK FindEditor(HWND child, LPARAM found) {
  const std::wstring name = ClassOf(child);
  if (name == L"Edit" || name == L"ComboBox" || name == L"ComboBoxEx32" ||
      name == L"SysListView32") {
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
  }
  return TRUE;
}

// A message box: a dialog with the text control 0xFFFF and an OK button, and nothing to type in.
bool IsMessageBox(HWND window) {
  if (ClassOf(window) != L"#32770" || !IsWindowVisible(window)) return false;
  HWND text = GetDlgItem(window, 0xFFFF);
  HWND ok = GetDlgItem(window, IDOK);
  if (!ok) ok = GetDlgItem(window, IDCANCEL);
  if (!text || !ok || ClassOf(ok) != L"Button") return false;
  bool editor = false;
  EnumChildWindows(window, FindEditor, reinterpret_cast<LPARAM>(&editor));
  return !editor;
}

struct Watch {
  std::FILE* log;
  std::set<HWND> handled;
};

BOOL CALLBACK Visit(HWND window, LPARAM param) {
  auto* watch = reinterpret_cast<Watch*>(param);
  if (watch->handled.count(window) || !IsMessageBox(window)) return TRUE;
  std::string text = Utf8(TextOf(GetDlgItem(window, 0xFFFF)));
  std::string line;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n')
      line += "\\n";
    else
      line += c;
  }
  std::fprintf(watch->log, "%s\t%s\n", Utf8(TextOf(window)).c_str(), line.c_str());
  std::fflush(watch->log);
  watch->handled.insert(window);
  HWND ok = GetDlgItem(window, IDOK);
  if (ok)
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(ok));
  else
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  return TRUE;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: boxwatch LOGFILE [SECONDS]\n");
    return 1;
  }
  const std::string logPath = argv[1];
  const std::string stopPath = logPath + ".stop";
  const DWORD seconds = argc > 2 ? DWORD(std::atoi(argv[2])) : 300;
  Watch watch{std::fopen(logPath.c_str(), "ab"), {}};
  if (!watch.log) {
    std::fprintf(stderr, "boxwatch: cannot open %s\n", logPath.c_str());
    return 1;
  }
  // Tell the starter that the watcher is up.
  if (std::FILE* ready = std::fopen((logPath + ".ready").c_str(), "wb")) std::fclose(ready);
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < seconds * 1000) {
    EnumWindows(Visit, reinterpret_cast<LPARAM>(&watch));
    if (GetFileAttributesA(stopPath.c_str()) != INVALID_FILE_ATTRIBUTES) {
      // One more look, for a box that appeared just before the stop.
      Sleep(50);
      EnumWindows(Visit, reinterpret_cast<LPARAM>(&watch));
      break;
    }
    Sleep(20);
  }
  std::fclose(watch.log);
  return 0;
}
