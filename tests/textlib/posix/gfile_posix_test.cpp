// GFile on posix systems: the security record it makes and descriptors kept from children.
#include <fcntl.h>

#include "gfile.h"

#include <gtest/gtest.h>

#include <memory>

#include "../gfile_testing.h"
#include "tests/harness/temp_folder.h"

namespace {

using namespace gfile_testing;
using vellisk::testing::TempFolder;

// Checks the security record GFile keeps and whether its descriptors pass to programs started with
// exec. Inherited reads the close-on-exec flag and also answers false when fcntl fails. The tests
// compare that flag with the record's bInheritHandle.
bool Inherited(int descriptor) {
  const int flags = fcntl(descriptor, F_GETFD);
  return flags >= 0 && !(flags & FD_CLOEXEC);
}

TEST(GFilePosix, SecurityRecordPointsAtTheDescriptor) {
  GFile file;
  GSecurityAttributes* attributes = file.GetSecurityAttributes();
  ASSERT_NE(attributes, nullptr);
  EXPECT_EQ(attributes->nLength, sizeof(GSecurityAttributes));
  EXPECT_NE(file.GetSecurityDescriptor(), nullptr);
  EXPECT_EQ(attributes->lpSecurityDescriptor, file.GetSecurityDescriptor());
  EXPECT_EQ(attributes->bInheritHandle, 1);
}

TEST(GFilePosix, NoInheritKeepsTheDescriptorFromChildren) {
  TempFolder folder;
  GFile file;
  ASSERT_EQ(file.Open(Name("i.bin").c_str(), GFile::AccessWrite | GFile::Create), 1);
  EXPECT_EQ(file.GetSecurityAttributes()->bInheritHandle, 1);
  EXPECT_TRUE(Inherited(file.GetHandle()));
  // The duplicate is closed on exec although its source is inherited, so the setting is not
  // carried over. The unique_ptr owns the new object.
  std::unique_ptr<GFile> copy(file.Duplicate());
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(Inherited(copy->GetHandle()));
  // Reopening the same object must update both the record and the descriptor, leaving nothing from
  // the first open.
  ASSERT_EQ(file.Open(Name("i.bin").c_str(), GFile::AccessWrite | GFile::NoInherit), 1);
  EXPECT_EQ(file.GetSecurityAttributes()->bInheritHandle, 0);
  EXPECT_FALSE(Inherited(file.GetHandle()));
}

} // namespace
