// The real program's main window, driven from outside on the test display.
#include "resources/resource_ids.h"
#include "shell/center_math.h"
#include "tests/window/window_session.h"

#include <gtest/gtest.h>

namespace vellisk::windowtest {
namespace {

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// Where Center puts a window of this size on the test display.
ScreenPoint Centred(const RECT& window) {
  RECT desktop{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  RECT area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return CenteredPosition({window.left, window.top, window.right, window.bottom},
                          {desktop.left, desktop.top, desktop.right, desktop.bottom},
                          {area.left, area.top, area.right, area.bottom});
}

// The file-type box of the open and save dialogs shows the first filter's description.
constexpr int kFileTypeBox = 0x470;

class MainWindow : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_NE(session.main(), nullptr) << "no main window appeared"; }
  WindowSession session;
};

TEST_F(MainWindow, FreshStartShowsTheIdleStatusBarBelowA320By240Area) {
  ASSERT_TRUE(session.WaitForStatus("0.0.0.2", "READY"))
      << session.StatusText(0) << " / " << session.StatusText(1);
  const RECT client = session.ClientRect();
  EXPECT_EQ(Width(client), 320);
  EXPECT_EQ(Height(client), 240 + 20);

  // The bar spans the bottom of the client area; the two parts end at 260 and at the edge.
  HWND bar = session.StatusBar();
  RECT barRect{};
  GetWindowRect(bar, &barRect);
  MapWindowPoints(nullptr, session.main(), reinterpret_cast<POINT*>(&barRect), 2);
  EXPECT_EQ(barRect.bottom, client.bottom);
  EXPECT_EQ(Width(barRect), 320);
  EXPECT_EQ(Height(barRect), 20); // so the drawing area above it is 320 x 240
  EXPECT_EQ(session.StatusParts(), (std::vector<int>{260, -1}));

  wchar_t title[64] = {};
  GetWindowTextW(session.main(), title, 64);
  EXPECT_STREQ(title, L"Vellisk");
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(session.main(), GWL_STYLE)) & 0x02CF0000u,
            0x02CA0000u);
}

TEST_F(MainWindow, StartsCentredOnTheDesktop) {
  const RECT window = session.WindowRect();
  const ScreenPoint at = Centred(window);
  EXPECT_EQ(window.left, at.x);
  EXPECT_EQ(window.top, at.y);
}

TEST_F(MainWindow, CenterBringsAMovedWindowBack) {
  ASSERT_TRUE(session.WaitForStatus("0.0.0.2", "READY"));
  SetWindowPos(session.main(), nullptr, 5, 7, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ASSERT_TRUE(WaitFor([&] { return session.WindowRect().left == 5; }));
  session.Command(IDM_CENTER);
  const RECT window = session.WindowRect();
  const ScreenPoint at = Centred(window);
  EXPECT_TRUE(WaitFor([&] { return session.WindowRect().left == at.x; }));
  EXPECT_EQ(session.WindowRect().top, at.y);
  EXPECT_TRUE(session.WaitForStatus("0.0.0.2", "READY"));
}

TEST_F(MainWindow, StatusBarCommandLeavesTheBusyTexts) {
  ASSERT_TRUE(session.WaitForStatus("0.0.0.2", "READY"));
  const RECT before = session.WindowRect();
  session.Command(IDM_STATUS_BAR);
  EXPECT_TRUE(session.WaitForStatus("WM_COMMAND", "WAIT"));
  const RECT after = session.WindowRect();
  EXPECT_TRUE(EqualRect(&before, &after));
  EXPECT_TRUE(session.boxes().Lines().empty());
}

// Keys typed on the keyboard while the main window has the focus.
void Type(const std::vector<std::pair<WORD, bool>>& strokes) {
  std::vector<INPUT> inputs;
  for (const auto& [key, down] : strokes) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    inputs.push_back(input);
  }
  SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Alt with "?" or "/" gives About, which has no action of its own: the busy texts stay. On a U.S.
// keyboard both characters come from one key, "?" with Shift.
TEST_F(MainWindow, AcceleratorsGiveTheAboutCommand) {
  struct Case {
    const char* what;
    std::vector<std::pair<WORD, bool>> strokes;
  };
  const Case cases[] = {
      {"Alt+/", {{VK_MENU, true}, {VK_OEM_2, true}, {VK_OEM_2, false}, {VK_MENU, false}}},
      {"Alt+?",
       {{VK_MENU, true},
        {VK_SHIFT, true},
        {VK_OEM_2, true},
        {VK_OEM_2, false},
        {VK_SHIFT, false},
        {VK_MENU, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    session.Command(IDM_CENTER);
    ASSERT_TRUE(session.WaitForStatus("0.0.0.2", "READY"));
    SetForegroundWindow(session.main());
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == session.main(); }));
    Type(c.strokes);
    EXPECT_TRUE(session.WaitForStatus("WM_COMMAND", "WAIT"));
  }
}

TEST_F(MainWindow, AltCIsTakenFromOtherPrograms) {
  ASSERT_TRUE(session.WaitForStatus("0.0.0.2", "READY"));
  EXPECT_FALSE(RegisterHotKey(nullptr, 7, MOD_ALT, 0x43));
  // The key itself does nothing in the program.
  PostMessageW(session.main(), WM_HOTKEY, 1, MAKELPARAM(MOD_ALT, 0x43));
  session.Command(IDM_STATUS_BAR); // a marker: the hot key was handled before it
  EXPECT_TRUE(session.WaitForStatus("WM_COMMAND", "WAIT"));
  EXPECT_TRUE(session.boxes().Lines().empty());
}

TEST_F(MainWindow, BuildCancelledStillInterpretsAnEmptyPathAndBuilds) {
  session.Command(IDM_BUILD);
  HWND open = session.WaitForDialog(L"Open");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(WindowSession::ControlText(open, kFileTypeBox), "File List (*.TXT)");
  EXPECT_TRUE(session.WaitForStatus("WM_COMMAND", "WAIT"));
  PostMessageW(open, WM_COMMAND, IDCANCEL, 0);
  const auto boxes = session.boxes().WaitForLines(1);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0], "Vellisk\tUpdateEXE() Fail!");
  // The build script ran the stand-in tools from the program's folder.
  EXPECT_TRUE(WaitFor([&] { return !session.ToolLines("stripiso").empty(); }, 20000));
  EXPECT_EQ(session.ToolLines("buildcd"),
            std::vector<std::string>{"buildcd <-e1> <-i> <-l> <-m> <-zjp> <disc.cti>"});
  EXPECT_TRUE(session.folder().Exists("disc.ctl")); // the tree beside the program was walked
  EXPECT_TRUE(session.WaitForStatus("0.0.0.2", "READY"));
  EXPECT_EQ(session.boxes().Lines(), std::vector<std::string>{"Vellisk\tUpdateEXE() Fail!"});
}

TEST_F(MainWindow, XaExtractCancelledTwiceStillStartsTheStripper) {
  session.Command(IDM_XA_EXTRACT);
  HWND open = session.WaitForDialog(L"Open");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(WindowSession::ControlText(open, kFileTypeBox), "File List (*.XA;*.XAS;*.STR;*.DAT)");
  PostMessageW(open, WM_COMMAND, IDCANCEL, 0);
  HWND save = session.WaitForDialog(L"Save As");
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(WindowSession::ControlText(save, kFileTypeBox),
            "Sony PSone File (*.XA;*.XAS;*.STR;*.DAT)");
  PostMessageW(save, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(WaitFor([&] { return !session.ToolLines("sectrim").empty(); }));
  EXPECT_EQ(session.ToolLines("sectrim"), std::vector<std::string>{"sectrim <> <>"});
  EXPECT_TRUE(session.WaitForStatus("0.0.0.2", "READY"));
  EXPECT_TRUE(session.boxes().Lines().empty());
}

struct Ending {
  const char* what;
  UINT message;
  WPARAM wParam;
};

const Ending endings[] = {
    {"menu Exit", WM_COMMAND, IDM_EXIT},
    {"close button", WM_SYSCOMMAND, SC_CLOSE},
};

TEST(MainWindowEnd, ExitAndTheCloseButtonEndTheProgramWithCodeZero) {
  for (const Ending& e : endings) {
    SCOPED_TRACE(e.what);
    WindowSession session;
    ASSERT_NE(session.main(), nullptr);
    ASSERT_TRUE(session.WaitForStatus("0.0.0.2", "READY"));
    PostMessageW(session.main(), e.message, e.wParam, 0);
    EXPECT_EQ(session.WaitForExit(), 0u);
  }
}

} // namespace
} // namespace vellisk::windowtest
