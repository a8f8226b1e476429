// UTF-8 conversion, lines, byte-order marks, UTF-8 writing, folder listings and align.
#include "text_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "gfile_testing.h"
#include "tests/harness/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace gfile_testing;
using gstring_testing::U;
using gstring_testing::UnitsOf;
using vellisk::testing::TempFolder;

// Checks the text helpers around GString: UTF-8 conversion both ways, line splitting, byte-order
// marks, UTF-8 output, folder listings and rounding. Conversions hand back allocated arrays, which
// the tests put into a unique_ptr. File tests write through a stdio stream or a GFile, close it,
// and compare the raw bytes on disk. GFile and CreateFileList get some bare names that are then
// checked by full path, so those tests need the temporary folder to be the current directory while
// it exists.
Bytes BytesOf(const char* bytes, int count) {
  return Bytes(reinterpret_cast<const unsigned char*>(bytes),
               reinterpret_cast<const unsigned char*>(bytes) + count);
}

struct Utf8Case {
  const char* what;
  Units text;
  Bytes bytes;
};

// The values sit on the length limits: 0x07FF is the last with two bytes and 0x0800 the first with
// three. A pair combines as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600 for 0xD83D, 0xDE00, and
// 0xDBFF, 0xDFFF is the last code point, 0x10FFFF.
const Utf8Case Utf8Cases[] = {
    {"empty", {}, {}},
    {"ascii", {'A', 'b'}, {0x41, 0x62}},
    {"latin", {0x00E9}, {0xC3, 0xA9}},
    {"two and three bytes",
     {0x07FF, 0x0800, 0x20AC, 0xFFFD},
     {0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xE2, 0x82, 0xAC, 0xEF, 0xBF, 0xBD}},
    {"surrogate pair", {0xD83D, 0xDE00}, {0xF0, 0x9F, 0x98, 0x80}},
    {"last plane", {0xDBFF, 0xDFFF}, {0xF4, 0x8F, 0xBF, 0xBF}},
};

TEST(Utf8, ConversionsRoundTrip) {
  for (const Utf8Case& c : Utf8Cases) {
    SCOPED_TRACE(c.what);
    char* bytes = nullptr;
    const int length = UnicodeToUtf8(c.text.c_str(), bytes);
    // Takes ownership before any assertion can leave the test, so the array is freed on each path.
    const std::unique_ptr<char[]> ownedBytes(bytes);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(length, static_cast<int>(c.bytes.size()));
    // The returned length excludes the terminator; one more byte is compared to prove that it is
    // there.
    EXPECT_EQ(BytesOf(bytes, length + 1), [&] {
      Bytes b = c.bytes;
      b.push_back(0);
      return b;
    }());

    GChar* text = nullptr;
    // Feeds the bytes just made back in. The output pointer comes first here, but second in
    // UnicodeToUtf8.
    EXPECT_EQ(Utf8ToUnicode(text, bytes), static_cast<int>(c.text.size()));
    const std::unique_ptr<GChar[]> ownedText(text);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Units(text), c.text);
    EXPECT_EQ(text[c.text.size()], 0);
  }
}

TEST(Utf8, MalformedInputAndNullPointers) {
  // A surrogate without its partner, and bytes that are not UTF-8, become U+FFFD.
  const GChar lone[] = {0xD800, 'x', 0};
  char* bytes = nullptr;
  // Three bytes for U+FFFD and one for 'x'.
  EXPECT_EQ(UnicodeToUtf8(lone, bytes), 4);
  const std::unique_ptr<char[]> ownedBytes(bytes);
  EXPECT_EQ(BytesOf(bytes, 4), (Bytes{0xEF, 0xBF, 0xBD, 'x'}));
  // The literal is split because a hex escape takes all the hex digits that follow: "\x80a" would
  // be one escape, not 0x80 and 'a'.
  char malformed[] = "\x80"
                     "a"
                     "\xE0\x80"
                     "b"
                     "\xED\xA0\x80";
  GChar* text = nullptr;
  // One replacement for 0x80, one for the cut-off 0xE0 0x80 and two for the encoded surrogate 0xED
  // 0xA0 0x80; with 'a' and 'b' that makes six.
  EXPECT_EQ(Utf8ToUnicode(text, malformed), 6);
  const std::unique_ptr<GChar[]> ownedText(text);
  EXPECT_EQ(Units(text), (Units{0xFFFD, 'a', 0xFFFD, 'b', 0xFFFD, 0xFFFD}));

  // A pointer that is not null at first proves that the function itself resets it, so a caller may
  // delete it afterwards.
  char* noBytes = reinterpret_cast<char*>(1);
  EXPECT_EQ(UnicodeToUtf8(nullptr, noBytes), 0);
  EXPECT_EQ(noBytes, nullptr);
  GChar* noText = reinterpret_cast<GChar*>(2);
  EXPECT_EQ(Utf8ToUnicode(noText, nullptr), 0);
  EXPECT_EQ(noText, nullptr);
}

TEST(ReadLine, StopsAtACarriageReturnAndSkipsALineFeedAfterIt) {
  struct Case {
    const char* text; // '#' stands for a zero unit
    // The number of units consumed, line end included, so the next line starts at text + result:
    // "ab\r\ncd" gives 2 + 2 = 4. It is -1 when no carriage return was found, though the rest has
    // still been appended to the line.
    int result;
    const char* line; // appended to "old"
  };
  const Case cases[] = {
      {"ab\r\ncd", 4, "oldab"},
      {"ab\rcd", 3, "oldab"},
      {"ab\ncd", -1, "oldab\ncd"}, // a line feed alone is not a line end
      {"\r\n", 2, "old"},
      {"\r", 1, "old"},
      {"\n\r", 2, "old\n"},
      {"abc", -1, "oldabc"},
      {"ab#\rcd", -1, "oldab"}, // the text ends at its first zero unit
      {"", -1, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // ReadLine wants a writable pointer to zero-terminated units; for an empty text this is the
    // terminator itself.
    Units text = U(c.text);
    GString line(GTEXT("old"));
    EXPECT_EQ(ReadLine(&text[0], line), c.result);
    EXPECT_EQ(UnitsOf(line), Name(c.line));
  }
  GString line(GTEXT("old"));
  EXPECT_EQ(ReadLine(nullptr, line), -1);
  EXPECT_EQ(UnitsOf(line), Name("old"));
}

TEST(ByteOrderMark, ArraysAreComparedAndWrittenInPlace) {
  struct Case {
    Bytes data;
    int marked;
  };
  const Case cases[] = {
      {{0xEF, 0xBB, 0xBF}, 1},
      {{0xEF, 0xBB, 0xBF, 0x41}, 1},
      {{0xEF, 0xBB, 0x00}, 0},
      {{0xBF, 0xBB, 0xEF}, 0},
      {{0x41}, 0}, // a shorter array is read only up to the first difference
      {{0xEF, 0x00}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data.size());
    Bytes copy = c.data;
    EXPECT_EQ(ReadBOM(copy.data()), c.marked);
  }
  EXPECT_EQ(ReadBOM(static_cast<unsigned char*>(nullptr)), 0);

  Bytes data = {0x11, 0x22, 0x33, 0x44};
  WriteBOM(data.data());
  // The mark overwrites the first three bytes and moves nothing, so the array needs room for at
  // least three; the fourth byte stays.
  EXPECT_EQ(data, (Bytes{0xEF, 0xBB, 0xBF, 0x44}));
  WriteBOM(static_cast<unsigned char*>(nullptr));
}

// Test objects are made anew for each test, so the tests do not share a folder and file names may
// repeat.
class TextFileTest : public ::testing::Test {
protected:
  TempFolder folder;
  fs::path At(const std::string& name) const { return folder.path() / name; }
  // The caller closes the stream; the result is null when the file cannot be opened.
  FILE* OpenStream(const std::string& name, const char* mode) {
    return std::fopen(At(name).string().c_str(), mode);
  }
};

TEST_F(TextFileTest, StreamsReadAndWriteTheMarkAndUtf8) {
  FILE* out = OpenStream("stream.txt", "wb");
  ASSERT_NE(out, nullptr);
  WriteBOM(out);
  WriteUtf8(GString(GTEXT("\u00E9")), out);
  WriteUtf8(GString(), out);
  // Closing flushes the buffered output; read earlier, the file could still lack bytes.
  std::fclose(out);
  EXPECT_EQ(ReadBytes(At("stream.txt")), (Bytes{0xEF, 0xBB, 0xBF, 0xC3, 0xA9}));

  struct Case {
    Bytes file;
    int marked;
  };
  const Case cases[] = {
      {{0xEF, 0xBB, 0xBF, 0x41, 0x42}, 1}, {{0x41, 0x42, 0x43, 0x44}, 0}, {{0xEF, 0xBB}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.size());
    WriteBytes(At("in.txt"), c.file);
    FILE* in = OpenStream("in.txt", "rb");
    ASSERT_NE(in, nullptr);
    // A mark cut short after two bytes counts as no mark.
    EXPECT_EQ(ReadBOM(in), c.marked);
    // The bytes read are consumed, mark or not.
    EXPECT_EQ(std::ftell(in), static_cast<long>(std::min<size_t>(3, c.file.size())));
    std::fclose(in);
  }
  EXPECT_EQ(ReadBOM(static_cast<FILE*>(nullptr)), 0);
}

TEST_F(TextFileTest, GFileReadsAndWritesTheMarkAndUtf8) {
  {
    // The inner block ends the writer's lifetime before the file is read back.
    GFile file(Name("g.txt").c_str(), GFile::AccessWrite | GFile::Create);
    WriteBOM(file);
    GString withZero;
    gstring_testing::Fill(withZero, U("a\xE9#b"));
    WriteUtf8(withZero, file); // up to the zero unit
    WriteUtf8(GString(), file);
  }
  EXPECT_EQ(ReadBytes(At("g.txt")), (Bytes{0xEF, 0xBB, 0xBF, 'a', 0xC3, 0xA9}));

  GFile marked(Name("g.txt").c_str(), GFile::AccessRead);
  EXPECT_EQ(ReadBOM(marked), 1);
  // The position is just behind the mark, so the next read starts with the text.
  EXPECT_EQ(marked.GetPosition(), 3u);
  WriteBytes(At("two.txt"), {0xEF, 0xBB});
  GFile two(Name("two.txt").c_str(), GFile::AccessRead);
  EXPECT_EQ(ReadBOM(two), 0);
  EXPECT_EQ(two.GetPosition(), 2u);
}

TEST_F(TextFileTest, CreateFileListNamesFilesOnly) {
  for (const char* name : {"a.txt", "b.dat", "d.txt", ".h.txt", "noext"})
    WriteBytes(At(name), {0x41});
  // This folder's own name matches "*.txt". Neither it nor anything inside it may be listed, which
  // shows that folders are left out and not descended into.
  fs::create_directories(At("c.txt") / "inner.txt");
  WriteBytes(At("c.txt") / "deep.txt", {0x41});

  struct Case {
    const char* pattern;
    std::vector<std::string> names; // in any order
  };
  // "*.*" also matches "noext", which has no dot, and a leading '*' matches names that begin with
  // a dot.
  const Case cases[] = {
      {"*.txt", {".h.txt", "a.txt", "d.txt"}},
      {"*", {".h.txt", "a.txt", "b.dat", "d.txt", "noext"}},
      {"*.*", {".h.txt", "a.txt", "b.dat", "d.txt", "noext"}},
      {"?.dat", {"b.dat"}},
      {"a.txt", {"a.txt"}},
      {"z*", {}},
  };
  const Units here = UnitsOfPath(folder.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    GStringArray list;
    list.Add(GTEXT("kept")); // the list is not cleared first
    CreateFileList(here.c_str(), Name(c.pattern).c_str(), list);
    // Stops here if even the earlier entry is gone, since the next line reads index 0.
    ASSERT_GE(list.GetSize(), 1);
    EXPECT_EQ(UnitsOf(list.GetAt(0)), Name("kept"));
    std::vector<Units> got;
    for (int i = 1; i < list.GetSize(); ++i) got.push_back(UnitsOf(list.GetAt(i)));
    std::vector<Units> expected;
    for (const std::string& name : c.names) expected.push_back(Name(name));
    // The listing order is not fixed, so the result is sorted. The expected names are not, so a
    // row has to give them in ascending unit order, with ".h.txt" before "a.txt".
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
  }
  GStringArray list;
  CreateFileList(Name("no such folder").c_str(), Name("*").c_str(), list);
  EXPECT_EQ(list.GetSize(), 0);
  CreateFileList(Name(".").c_str(), Name("b.dat").c_str(), list); // a relative folder
  EXPECT_EQ(list.GetSize(), 1);
}

TEST(Align, RoundsUpToAMultiple) {
  struct Case {
    int value;
    int alignment;
    int result;
  };
  // The rows follow ((value - 1) / alignment + 1) * alignment with division that truncates toward
  // zero. 5 and 4 give (1 + 1) * 4 = 8, but 0 and 4 give (0 + 1) * 4 = 4, so zero is raised to a
  // full step. For INT_MAX and 4 the product is 2147483648, which wraps to INT_MIN.
  const Case cases[] = {
      {5, 4, 8},
      {8, 4, 8},
      {4, 4, 4},
      {0, 4, 4},
      {0, 1, 0},
      {-3, 4, 0},
      {-4, 4, 0},
      {1, 2048, 2048},
      {2049, 2048, 4096},
      {7, -4, 0},                 // ((7 - 1) / -4 + 1) * -4
      {5, 0, 5},                  // no alignment: unchanged
      {INT_MIN, -1, INT_MAX - 1}, // wraps as 32-bit arithmetic does
      {INT_MAX, 4, INT_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.value << ", " << c.alignment);
    EXPECT_EQ(align(c.value, c.alignment), c.result);
  }
}

} // namespace
