/*
 * Checks LaunchHidden, AskOpenFile and AskSaveFile against Recorded(), which keeps what was asked
 * for and supplies the scripted outcomes. That record is shared between tests, so each one clears
 * it first.
 */
#include "support/launch.h"

#include "tests/harness/recording_ui.h"

#include <gtest/gtest.h>

namespace vellisk {
namespace {

using testing::Recorded;

TEST(Launch, HandsTheCommandLineOverUnchanged) {
  Recorded().Clear();
  EXPECT_EQ(LaunchHidden(".\\utility\\sectrim \"a b\" c"), 1);
  // A failed start gives 0, yet its command line is still recorded, hence the two entries expected
  // below.
  Recorded().startSucceeds = false;
  EXPECT_EQ(LaunchHidden("nothing-here"), 0);
  EXPECT_EQ(Recorded().starts,
            (std::vector<std::string>{".\\utility\\sectrim \"a b\" c", "nothing-here"}));
  EXPECT_TRUE(Recorded().boxes.empty());
}

TEST(Launch, DialogsAskWithTheirFiltersAndFlags) {
  Recorded().Clear();
  Recorded().answers = {"C:\\lists\\filelist.txt"};
  // The explicit length keeps the embedded zeros: 17 + 1 + 5 + 1, plus the literal's own
  // terminator, makes 25.
  const std::string filter("File List (*.TXT)\0*.TXT\0", 25);
  EXPECT_EQ(AskOpenFile("TXT", filter.c_str()), "C:\\lists\\filelist.txt");
  EXPECT_EQ(AskSaveFile(), ""); // cancelled: an empty string, not a null
  ASSERT_EQ(Recorded().dialogs.size(), 2u);
  const auto& open = Recorded().dialogs[0];
  EXPECT_FALSE(open.save);
  EXPECT_EQ(open.filter, filter);
  EXPECT_EQ(open.defaultExtension, "TXT");
  EXPECT_EQ(open.flags, 0x02081800u);
  const auto& save = Recorded().dialogs[1];
  EXPECT_TRUE(save.save);
  EXPECT_EQ(save.filter, std::string("Sony PSone File (*.XA;*.XAS;*.STR;*.DAT)\0*.*\0", 46));
  EXPECT_EQ(save.defaultExtension, "XA");
  EXPECT_EQ(save.flags, 0x02080800u);
}

} // namespace
} // namespace vellisk
