// A module of its own, linked only against the program's import library, that calls the text
// library inside vellisk.exe. Exceptions thrown inside the program cannot reach this module (each
// module has its own unwinder with the runtimes linked statically), so only operations that
// succeed without throwing are called.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "buffer_file.h"
#include "gfile.h"
#include "gstring.h"
#include "gstring_array.h"
#include "program_binding.h"
#include "tests/harness/temp_folder.h"
#include "text_files.h"

namespace {

using Units = std::basic_string<GChar>;
using Bytes = std::vector<unsigned char>;
using vellisk::testing::TempFolder;

// The handle is borrowed: GetModuleHandleW adds no reference, so it must not be freed. It is null
// when no module of that name is loaded in the process.
HMODULE Program() { return GetModuleHandleW(L"vellisk.exe"); }

// An environment's SetUp runs before the first test, so the binding to the program is in place
// before any test calls the library.
class ProgramBinding : public ::testing::Environment {
public:
  void SetUp() override { ASSERT_TRUE(BindProgram(Program())); }
};

::testing::Environment* const binding = ::testing::AddGlobalTestEnvironment(new ProgramBinding);

// Takes the length from GetLength rather than from a terminator, so a wrong recorded length shows
// up in the comparison.
Units UnitsOf(const GString& s) {
  const GChar* text = s;
  return Units(text, text + s.GetLength());
}

TEST(ImportClient, TheLibraryComesFromTheProgram) {
  ASSERT_NE(Program(), nullptr);
  // The export carries the mangled C++ name: align has 5 letters and takes two ints. Changing the
  // signature changes this name, and the lookup then gives null.
  EXPECT_NE(GetProcAddress(Program(), "_Z5alignii"), nullptr);
  // This module holds no code of the library: the call lands in the program's image.
  HMODULE owner = nullptr;
  // With the from-address flag the second argument is an address inside a module, not a name. The
  // other flag leaves the reference count alone, so owner needs no release.
  ASSERT_TRUE(GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(GetProcAddress(Program(), "_Z5alignii")), &owner));
  EXPECT_EQ(owner, Program());
  EXPECT_EQ(align(5, 4), 8);
}

TEST(ImportClient, StringsAndArrays) {
  GString text(GTEXT("abc"));
  text.Append(GTEXT("-def"));
  text.MakeUpper();
  EXPECT_EQ(UnitsOf(text), GTEXT("ABC-DEF"));
  EXPECT_EQ(text.Find(GTEXT("-")), 3);
  EXPECT_EQ(UnitsOf(text.Mid(4)), GTEXT("DEF"));
  GString formatted;
  formatted.Format(GTEXT("%s\\%s=%d"), GTEXT("dir"), GTEXT("name"), 42);
  EXPECT_EQ(UnitsOf(formatted), GTEXT("dir\\name=42"));
  EXPECT_EQ(text.Compare(GTEXT("ABC-DEF")), 0);

  GStringArray list;
  EXPECT_EQ(list.Add(text), 0);
  list.Add(GTEXT("two"));
  // Two copies go in at index 1, giving ABC-DEF, between, between, two; removing the first entry
  // leaves three.
  list.InsertAt(1, GString(GTEXT("between")), 2);
  list.RemoveAt(0, 1);
  EXPECT_EQ(list.GetSize(), 3);
  EXPECT_EQ(UnitsOf(list.GetAt(0)), GTEXT("between"));
  EXPECT_EQ(UnitsOf(list.GetAt(2)), GTEXT("two"));
  // An index past the end gives an empty string instead of failing.
  EXPECT_EQ(UnitsOf(list.GetAt(9)), Units());
  GStringArray copy(list);
  EXPECT_EQ(UnitsOf(copy[2]), GTEXT("two"));
}

TEST(ImportClient, FilesAndBuffers) {
  TempFolder folder;
  {
    // The enclosing block destroys both GFile objects before c.txt is opened again by name below.
    GFile file(GTEXT("c.txt"), GFile::AccessReadWrite | GFile::Create);
    ASSERT_NE(file.GetHandle(), INVALID_HANDLE_VALUE);
    WriteBOM(file);
    WriteUtf8(GString(GTEXT("line\u00E9\r\nnext")), file);
    // 3 bytes of mark, 4 for "line", 2 for the accented letter, 2 for the line end and 4 for
    // "next" make 15.
    EXPECT_EQ(file.GetLength(), 15u);
    file.SeekToBegin();
    EXPECT_EQ(ReadBOM(file), 1);
    std::unique_ptr<GFile> copy(file.Duplicate());
    ASSERT_NE(copy, nullptr);
    // The duplicate starts at the original's position, which is 3 after ReadBOM consumed the mark.
    EXPECT_EQ(copy->GetPosition(), 3u);
    EXPECT_EQ(UnitsOf(copy->GetFileTitleW()), GTEXT("c.txt"));
    // Cuts the last two of the 15 bytes, so "next" becomes "ne" in everything read below.
    EXPECT_EQ(file.SetEndOfFile(13), 1);
  }
  CBufferFile buffer(GTEXT("c.txt"));
  ASSERT_EQ(buffer.GetSize(), 13);
  const unsigned char* bytes = static_cast<const unsigned char*>(buffer.GetBuffer());
  EXPECT_EQ(Bytes(bytes, bytes + 13),
            (Bytes{0xEF, 0xBB, 0xBF, 'l', 'i', 'n', 'e', 0xC3, 0xA9, '\r', '\n', 'n', 'e'}));

  GChar* text = nullptr;
  ASSERT_EQ(StoreUtf8Text(GTEXT("c.txt"), text), 1);
  std::unique_ptr<GChar[]> owned(text); // released here with the array form, as documented
  GString line;
  // The result counts the units consumed, 5 of text and 2 of line end, while the line itself comes
  // without the line end.
  EXPECT_EQ(ReadLine(text, line), 7);
  EXPECT_EQ(UnitsOf(line), GTEXT("line\u00E9"));

  unsigned char* loaded = nullptr;
  EXPECT_EQ(StoreFile(GTEXT("c.txt"), loaded), 13);
  delete[] loaded;
  unsigned char data[] = {1, 2, 3};
  FlushFile(GTEXT("d.bin"), data, 3);
  EXPECT_EQ(FileExists(GTEXT("d.bin")), 1);
  FILE* stream = _wfopen(GTEXT("d.bin"), GTEXT("rb"));
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(ReadBOM(stream), 0);
  std::fclose(stream);

  GStringArray names;
  CreateFileList(GTEXT("."), GTEXT("*.bin"), names);
  ASSERT_EQ(names.GetSize(), 1);
  EXPECT_EQ(UnitsOf(names[0]), GTEXT("d.bin"));
}

// A derived class in this module: the program's code reaches its replacement through the
// virtual table.
class Capture : public GFile {
public:
  Bytes written;
  // Appends rather than replaces, so the output of several library calls collects in call order.
  void Write(const void* buffer, unsigned int count) override {
    const unsigned char* bytes = static_cast<const unsigned char*>(buffer);
    written.insert(written.end(), bytes, bytes + count);
  }
};

// No file is opened: whatever the library writes must arrive in Capture::Write, WriteHuge's byte
// included. This relies on both modules agreeing on the layout of GFile's virtual table.
TEST(ImportClient, TheProgramCallsAReplacementInThisModule) {
  Capture capture;
  WriteBOM(capture);
  WriteUtf8(GString(GTEXT("\u00E9")), capture);
  capture.WriteHuge("!", 1);
  EXPECT_EQ(capture.written, (Bytes{0xEF, 0xBB, 0xBF, 0xC3, 0xA9, '!'}));
  char* utf8 = nullptr;
  // U+20AC lies above U+07FF and so takes three bytes in UTF-8; the array is the caller's to
  // release with delete[].
  EXPECT_EQ(UnicodeToUtf8(GTEXT("\u20AC"), utf8), 3);
  delete[] utf8;
}

} // namespace
