// GFile's virtual operations: their order in the virtual table, and the calls that go through it
// so that a derived class's replacement is the one reached.
#include "gfile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gfile_testing.h"
#include "text_files.h"
#include "tests/harness/temp_folder.h"

namespace {

using namespace gfile_testing;
using vellisk::testing::TempFolder;

// The slot of a virtual member in the virtual table, read from the member pointer as GCC lays it
// out on x86 (the Itanium C++ ABI, also used by MinGW): the table offset in bytes plus 1.
template <typename Member> size_t Slot(Member member) {
  struct Representation {
    uintptr_t pointer;
    ptrdiff_t adjustment;
  } representation;
  static_assert(sizeof(Member) == sizeof(Representation), "member pointer layout");
  std::memcpy(&representation, &member, sizeof representation);
  EXPECT_EQ(representation.pointer % sizeof(void*), 1u) << "not a virtual member";
  return representation.pointer / sizeof(void*);
}

TEST(GFileVirtualTable, OperationsAreInTheDocumentedOrder) {
  const size_t slots[] = {
      Slot(&GFile::operator int),
      Slot(&GFile::Abort),
      Slot(&GFile::Close),
      Slot(&GFile::Duplicate),
      Slot(&GFile::Flush),
      Slot(&GFile::GetFileName),
      Slot(&GFile::GetFilePath),
      Slot(&GFile::GetFileTitleW),
      Slot(&GFile::GetHandle),
      Slot(&GFile::GetInformation),
      Slot(&GFile::GetLength),
      Slot(&GFile::GetPosition),
      Slot(&GFile::GetSecurityAttributes),
      Slot(&GFile::GetSecurityDescriptor),
      Slot(&GFile::LockRange),
      Slot(&GFile::Open),
      Slot(&GFile::Read),
      Slot(&GFile::ReadHuge),
      Slot(&GFile::Seek),
      Slot(&GFile::SeekToBegin),
      Slot(&GFile::SeekToEnd),
      Slot(&GFile::SetEndOfFile),
      Slot(&GFile::SetFilePath),
      Slot(&GFile::SetLength),
      Slot(&GFile::UnlockRange),
      Slot(&GFile::Write),
      Slot(&GFile::WriteHuge),
  };
  for (size_t i = 0; i < sizeof slots / sizeof slots[0]; ++i) EXPECT_EQ(slots[i], i);
}

// Records the calls that reach it. Read serves bytes of its own when given some, and Write keeps
// what it is given, so that their effect shows without a file.
class Recording : public GFile {
public:
  std::vector<std::string> calls;
  Bytes served;
  Bytes written;
  bool served_set = false;

  void Close() override {
    calls.push_back("Close");
    GFile::Close();
  }
  GSecurityAttributes* GetSecurityAttributes() const override {
    const_cast<Recording*>(this)->calls.push_back("GetSecurityAttributes");
    return GFile::GetSecurityAttributes();
  }
  unsigned int Read(void* buffer, unsigned int count) override {
    calls.push_back("Read " + std::to_string(count));
    if (!served_set) return GFile::Read(buffer, count);
    const unsigned int n = count < served.size() ? count : static_cast<unsigned int>(served.size());
    std::memcpy(buffer, served.data(), n);
    return n;
  }
  void Write(const void* buffer, unsigned int count) override {
    calls.push_back("Write " + std::to_string(count));
    const unsigned char* bytes = static_cast<const unsigned char*>(buffer);
    written.insert(written.end(), bytes, bytes + count);
  }
  unsigned long long Seek(unsigned long long offset, unsigned int origin) override {
    calls.push_back("Seek " + std::to_string(offset) + " " + std::to_string(origin));
    return GFile::Seek(offset, origin);
  }
  int SetEndOfFile(unsigned long long length) override {
    calls.push_back("SetEndOfFile " + std::to_string(length));
    return GFile::SetEndOfFile(length);
  }
};

using Calls = std::vector<std::string>;

TEST(GFileVirtualCalls, TheClassReachesTheReplacedOperations) {
  TempFolder folder;
  Recording file;
  ASSERT_EQ(file.Open(Name("v.bin").c_str(), GFile::AccessReadWrite | GFile::Create), 1);
  EXPECT_EQ(file.calls, (Calls{"Close", "GetSecurityAttributes"}));

  struct Case {
    const char* what;
    void (*operation)(Recording&);
    Calls calls;
  };
  const Case cases[] = {
      {"ReadHuge",
       [](Recording& f) {
         unsigned char b[7];
         f.ReadHuge(b, 7);
       },
       {"Read 7"}},
      {"WriteHuge", [](Recording& f) { f.WriteHuge("12345", 5); }, {"Write 5"}},
      {"SeekToBegin", [](Recording& f) { f.SeekToBegin(); }, {"Seek 0 0"}},
      {"SeekToEnd", [](Recording& f) { f.SeekToEnd(); }, {"Seek 0 2"}},
      {"SetEndOfFile", [](Recording& f) { f.SetEndOfFile(9); }, {"SetEndOfFile 9", "Seek 9 0"}},
      {"SetLength", [](Recording& f) { f.SetLength(4); }, {"SetEndOfFile 4", "Seek 4 0"}},
      {"ReadBOM", [](Recording& f) { ReadBOM(f); }, {"Read 3"}},
      {"WriteBOM", [](Recording& f) { WriteBOM(f); }, {"Write 3"}},
      {"WriteUtf8", [](Recording& f) { WriteUtf8(GString(GTEXT("ab\u00E9")), f); }, {"Write 4"}},
      {"Open",
       [](Recording& f) { f.Open(Name("w.bin").c_str(), GFile::AccessWrite | GFile::Create); },
       {"Close", "GetSecurityAttributes"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    file.calls.clear();
    c.operation(file);
    EXPECT_EQ(file.calls, c.calls);
  }
  EXPECT_EQ(file.written, (Bytes{'1', '2', '3', '4', '5', 0xEF, 0xBB, 0xBF, 'a', 'b', 0xC3, 0xA9}));
}

TEST(GFileVirtualCalls, ReplacedReadDecidesTheMark) {
  Recording file; // no file open: only the replacement can give bytes
  file.served_set = true;
  file.served = {0xEF, 0xBB, 0xBF, 'x'};
  EXPECT_EQ(ReadBOM(file), 1);
  file.served = {0xEF, 0xBB, 0x00};
  EXPECT_EQ(ReadBOM(file), 0);
  file.served = {0xEF, 0xBB};
  EXPECT_EQ(ReadBOM(file), 0);
}

} // namespace
