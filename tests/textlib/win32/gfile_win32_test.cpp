// GFile on Windows: the security attributes it makes, handle inheritance, and share modes.
#include <windows.h>

#include "gfile.h"

#include <gtest/gtest.h>

#include <memory>

#include "../gfile_testing.h"
#include "tests/harness/temp_folder.h"

namespace {

using namespace gfile_testing;
using vellisk::testing::Pattern;
using vellisk::testing::TempFolder;

// A query that fails also gives false, so the answer says something only about a handle that is
// open.
bool Inherited(HANDLE handle) {
  DWORD flags = 0;
  return GetHandleInformation(handle, &flags) && (flags & HANDLE_FLAG_INHERIT);
}

TEST(GFileWin32, SecurityAttributesCarryADescriptorWithoutAnAccessList) {
  GFile file;
  SECURITY_ATTRIBUTES* attributes = file.GetSecurityAttributes();
  ASSERT_NE(attributes, nullptr);
  EXPECT_EQ(attributes->nLength, sizeof(SECURITY_ATTRIBUTES));
  EXPECT_EQ(attributes->lpSecurityDescriptor, file.GetSecurityDescriptor());
  EXPECT_EQ(attributes->bInheritHandle, TRUE);
  void* descriptor = file.GetSecurityDescriptor();
  ASSERT_NE(descriptor, nullptr);
  EXPECT_TRUE(IsValidSecurityDescriptor(descriptor));
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
  EXPECT_EQ(revision, 1u);
  // The results start out as the opposite of what is expected, so only the call itself can turn
  // present to FALSE. A descriptor with no access list at all lets everyone in, unlike one with an
  // empty list, which lets nobody in.
  BOOL present = TRUE, defaulted = TRUE;
  PACL list = reinterpret_cast<PACL>(1);
  ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted));
  EXPECT_FALSE(present);
}

TEST(GFileWin32, NoInheritDecidesWhetherChildrenGetTheHandle) {
  TempFolder folder;
  GFile file;
  ASSERT_EQ(file.Open(Name("i.bin").c_str(), GFile::AccessWrite | GFile::Create), 1);
  EXPECT_EQ(file.GetSecurityAttributes()->bInheritHandle, TRUE);
  EXPECT_TRUE(Inherited(file.GetHandle()));
  std::unique_ptr<GFile> copy(file.Duplicate());
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(Inherited(copy->GetHandle())); // duplicates are never inherited
  copy.reset(); // it would keep the next opener out: no sharing was granted
  // The same object opens the file again while its first handle, which shares nothing, is still
  // held. This can succeed only if Open lets go of that handle first. Create is not given, as the
  // file is there from the first Open.
  ASSERT_EQ(file.Open(Name("i.bin").c_str(), GFile::AccessWrite | GFile::NoInherit), 1);
  EXPECT_EQ(file.GetSecurityAttributes()->bInheritHandle, FALSE);
  EXPECT_FALSE(Inherited(file.GetHandle()));
}

TEST(GFileWin32, ShareModesDecideWhoElseMayOpen) {
  TempFolder folder;
  WriteBytes(folder.path() / "s.bin", Pattern(4));
  struct Case {
    unsigned int share; // of the first opener, which reads and writes
    bool readerAdmitted;
    bool writerAdmitted;
  };
  // Each row gives the first opener's share value and who may join it. Reading and writing are
  // granted separately, so ShareRead still keeps a writer out.
  const Case cases[] = {
      {0x00, false, false},
      {GFile::ShareNone, false, false},
      {GFile::ShareRead, true, false},
      {GFile::ShareWrite, false, true},
      {GFile::ShareReadWrite, true, true},
      {0x50, false, false},
      {0x60, false, false},
      {0x70, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.share);
    GFile first(Name("s.bin").c_str(), GFile::AccessReadWrite | c.share);
    ASSERT_NE(first.GetHandle(), INVALID_HANDLE_VALUE);
    // Windows checks sharing both ways: a newcomer must also allow the access that is already
    // held. The first opener reads and writes, so a reader or writer granting less than
    // ShareReadWrite would be refused whatever the row says, and the test would no longer measure
    // the first opener's share value.
    GFile reader(Name("s.bin").c_str(), GFile::AccessRead | GFile::ShareReadWrite);
    EXPECT_EQ(reader.GetHandle() != INVALID_HANDLE_VALUE, c.readerAdmitted);
    // Closed before the writer tries, so that the writer's result depends on the first opener
    // alone.
    reader.Close();
    GFile writer(Name("s.bin").c_str(), GFile::AccessWrite | GFile::ShareReadWrite);
    EXPECT_EQ(writer.GetHandle() != INVALID_HANDLE_VALUE, c.writerAdmitted);
  }
}

} // namespace
