#include "platform/process.h"
#include "tests/harness/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>

namespace vellisk {
namespace {

// The started program is no child of ours: nothing is left to reap, so no zombie can stay.
TEST(ProcessPosix, LeavesNoChildBehind) {
  testing::TempFolder dir;
  ASSERT_TRUE(platform::StartHidden("sleep 1"));
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

} // namespace
} // namespace vellisk
