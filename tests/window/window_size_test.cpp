// The "Window Size" dialog of the real program: keys, Set and the close button.
#include "resources/resource_ids.h"
#include "tests/window/window_session.h"

#include <gtest/gtest.h>

namespace vellisk::windowtest {
namespace {

// A key as the dialog's own loop sees it: posted to the box that has the focus.
void Press(HWND control, WPARAM key) {
  PostMessageW(control, WM_KEYDOWN, key, 1);
  PostMessageW(control, WM_KEYUP, key, LPARAM(0xC0000001));
}

class WindowSize : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(session.main(), nullptr) << "no main window appeared";
    ASSERT_TRUE(session.WaitForStatus("0.0.0.2", "READY"));
    session.Command(IDM_RESIZE);
    dialog = session.WaitForDialog(L"Window Size");
    ASSERT_NE(dialog, nullptr) << "the dialog did not open";
  }

  void Type(int id, const char* text) const { SetDlgItemTextA(dialog, id, text); }
  HWND Box(int id) const { return GetDlgItem(dialog, id); }

  // The dialog stays open and the command that opened it is still running.
  void ExpectStillOpen() const {
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_EQ(session.StatusText(1), "WAIT");
  }

  WindowSession session;
  HWND dialog = nullptr;
};

TEST_F(WindowSize, OpensWithEmptyBoxesWhileTheCommandWaits) {
  char text[16] = "x";
  GetDlgItemTextA(dialog, IDC_SIZE_WIDTH, text, sizeof text);
  EXPECT_STREQ(text, "");
  GetDlgItemTextA(dialog, IDC_SIZE_HEIGHT, text, sizeof text);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(session.StatusText(0), "WM_COMMAND");
  ExpectStillOpen();
}

TEST_F(WindowSize, SetWith640And480GivesA640By500ClientAreaAndANewStatusBar) {
  HWND oldBar = session.StatusBar();
  Type(IDC_SIZE_WIDTH, "640");
  Type(IDC_SIZE_HEIGHT, "480");
  Press(Box(IDC_SIZE_HEIGHT), VK_RETURN); // Enter presses the default button, Set
  ASSERT_TRUE(WaitFor([&] { return session.ClientRect().right == 640; }));
  const RECT client = session.ClientRect();
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 500);
  HWND bar = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (bar = session.StatusBar()) != nullptr && bar != oldBar; }));
  EXPECT_FALSE(IsWindow(oldBar));
  EXPECT_EQ(session.StatusText(0), "0.0.0.2");
  EXPECT_EQ(session.StatusText(1), "READY");
  // Centred again at the new size.
  RECT window = session.WindowRect();
  RECT desktop{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  EXPECT_EQ(window.left, (desktop.right - (window.right - window.left)) / 2);
  // The idle texts came from the new bar, not from the end of the command: the dialog is open.
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_TRUE(session.boxes().Lines().empty());
}

TEST_F(WindowSize, SetWithEmptyBoxesFailsAndLeavesNoStatusBar) {
  PostMessageW(Box(IDC_SIZE_SET), BM_CLICK, 0, 0);
  const auto boxes = session.boxes().WaitForLines(1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Vellisk\tResize() Fail!");
  EXPECT_EQ(session.StatusBar(), nullptr);
  EXPECT_TRUE(IsWindowVisible(dialog));
}

TEST_F(WindowSize, EscapeDoesNothing) {
  Press(Box(IDC_SIZE_WIDTH), VK_ESCAPE);
  // A marker behind the key: once the text arrives, the key has been handled.
  Type(IDC_SIZE_WIDTH, "12");
  char text[16] = {};
  ASSERT_TRUE(WaitFor([&] {
    GetDlgItemTextA(dialog, IDC_SIZE_WIDTH, text, sizeof text);
    return std::string(text) == "12";
  }));
  Sleep(300);
  ExpectStillOpen();
  EXPECT_EQ(session.ClientRect().bottom, 260);
}

TEST_F(WindowSize, TheCloseButtonEndsItAndTheCommand) {
  PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(session.WaitForDialogGone(dialog));
  EXPECT_TRUE(session.WaitForStatus("0.0.0.2", "READY"));
  EXPECT_EQ(session.ClientRect().bottom, 260);
}

} // namespace
} // namespace vellisk::windowtest
