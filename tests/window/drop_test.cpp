// Files dropped on the real program's main window.
#include "tests/window/window_session.h"

#include <gtest/gtest.h>

namespace vellisk::windowtest {
namespace {

TEST(Drop, ThreeFilesAreIdentifiedInDropOrderAndTheBarEndsReady) {
  WindowSession session;
  ASSERT_NE(session.main(), nullptr);
  ASSERT_TRUE(session.WaitForStatus("0.0.0.2", "READY"));
  const std::string games = session.folder().AppPath() + "\\games\\";
  // The folder holds no filelist.txt, so the supported name shows the interpreter's message.
  ASSERT_TRUE(session.Drop({games + "SYSTEM.CNF", games + "SLUS_007.47", games + "PSX.EXE"}));
  const auto boxes = session.boxes().WaitForLines(3);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Vellisk\tSYSTEM.CNF is unsupported.",
                                             "Vellisk\tUpdateEXE() Fail!",
                                             "Vellisk\tUse the menu to identify PSX.EXE."}));
  EXPECT_TRUE(session.WaitForStatus("0.0.0.2", "READY"));
}

} // namespace
} // namespace vellisk::windowtest
