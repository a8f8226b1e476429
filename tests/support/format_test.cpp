/*
 * Checks formatted strings of several lengths, and the captions and texts of message boxes through
 * the list that the recording harness keeps.
 */
#include "support/format.h"
#include "support/messages.h"

#include "tests/harness/recording_ui.h"

#include <gtest/gtest.h>

namespace vellisk {
namespace {

using testing::Box;
using testing::Recorded;

TEST(Format, MeasuresAndFormatsWholeTexts) {
  const char* plain = "no conversions";
  const std::string copy = FormatString("%s", plain);
  EXPECT_EQ(copy, plain);
  // Different addresses show that the result holds its own characters instead of pointing at the
  // argument.
  EXPECT_NE(static_cast<const void*>(copy.c_str()), static_cast<const void*>(plain));
  EXPECT_EQ(FormatString("%02d:%02d:%02d", 1, 2, 3), "01:02:03");
  EXPECT_EQ(FormatString("%s", ""), "");
  const std::string long_text(100000, 'x');
  // 100000 letters plus the two brackets.
  EXPECT_EQ(FormatString("[%s]", long_text.c_str()).size(), 100002u);
}

TEST(Messages, CaptionsAndResults) {
  // The record outlives single calls, so boxes left from earlier would break the comparison below.
  Recorded().Clear();
  EXPECT_EQ(ShowAppMessage(kFailFormat, "GetSize()"), 1);
  ShowMessage("", "Start Time %s", "01:02:00");
  ShowMessage("Error!", kFailFormat, "RetDC()");
  const std::vector<Box> expected = {
      {"Vellisk", "GetSize() Fail!"}, {"", "Start Time 01:02:00"}, {"Error!", "RetDC() Fail!"}};
  EXPECT_EQ(Recorded().boxes, expected);
}

} // namespace
} // namespace vellisk
