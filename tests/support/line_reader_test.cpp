#include "support/line_reader.h"

#include "tests/harness/temp_folder.h"

#include <gtest/gtest.h>

#include <vector>

namespace vellisk {
namespace {

using testing::TempFolder;

// The options the file-list interpreter reads with: slash no comment, semicolon comment, tab as
// space, colons kept, separators kept.
constexpr LineReader kFileList{1, 1, 1, 0, 1};

struct Fetched {
  std::string line;
  int32_t position;
  bool operator==(const Fetched& other) const {
    return line == other.line && position == other.position;
  }
};

std::ostream& operator<<(std::ostream& out, const Fetched& f) {
  return out << '"' << f.line << "\" at " << f.position;
}

class LineReaderTest : public ::testing::Test {
protected:
  // Every call's result until the data is used up, as a caller holding the position makes them.
  std::vector<Fetched> FetchAll(const LineReader& reader, const std::string& bytes) {
    dir.Write("list.txt", bytes);
    std::FILE* file = std::fopen("list.txt", "rb");
    EXPECT_TRUE(file);
    std::vector<Fetched> calls;
    if (!file) return calls;
    const int32_t size = int32_t(bytes.size());
    int32_t position = 0;
    for (int guard = 0; position < size && guard <= size; ++guard) {
      std::string line = FetchLine(reader, file, size, position);
      calls.push_back({std::move(line), position});
    }
    std::fclose(file);
    return calls;
  }

  TempFolder dir;
};

TEST_F(LineReaderTest, FollowsTheByteTable) {
  constexpr LineReader kNoSlashRule{0, 1, 1, 0, 1};
  constexpr LineReader kSeparatorPass{1, 1, 1, 0, 0};
  constexpr LineReader kColons{1, 1, 1, 1, 0};
  constexpr LineReader kPlain{0, 0, 0, 0, 1};
  struct Case {
    const char* name;
    LineReader reader;
    std::string bytes;
    std::vector<Fetched> calls;
  };
  const Case cases[] = {
      {"comment keeps the blank before it, position on the carriage return",
       kFileList,
       "FILE .\\CD\\A.BIN ; main data\r\n",
       {{"FILE .\\CD\\A.BIN ", 27}, {"", 29}}},
      {"empty and comment lines are passed over",
       kFileList,
       "\r\n; note\r\nHOL X\r\n",
       {{"HOL X", 15}, {"", 17}}},
      {"blanks alone and blanks before a comment come back",
       kFileList,
       "   \r\n  ;c\r\n",
       {{"   ", 3}, {"  ", 9}, {"", 11}}},
      {"a last line without a carriage return is dropped",
       kFileList,
       "A\r\nB",
       {{"A", 1}, {"", 4}}},
      {"line feeds alone end no line", kFileList, "A\nB\n", {{"", 4}}},
      {"a slash is dropped", kFileList, "A/B\r", {{"AB", 3}, {"", 4}}},
      {"a slash begins a comment", kNoSlashRule, "A/B\r", {{"A", 3}, {"", 4}}},
      {"parenthesis lines are joined", kFileList, "X (1\r\n2)\r", {{"X (12)", 8}, {"", 9}}},
      {"the separator pass blanks the parentheses",
       kSeparatorPass,
       "X (1\r\n2)\r",
       {{"X  12 ", 8}, {"", 9}}},
      {"a comment ends at the carriage return inside parentheses",
       kFileList,
       "(A;x\r\nB)\r",
       {{"(AB)", 8}, {"", 9}}},
      {"a parenthesis inside a comment is no parenthesis",
       kFileList,
       "A;(\r\nB\r",
       {{"A", 3}, {"B", 6}, {"", 7}}},
      {"one closing parenthesis ends any number of opening ones",
       kFileList,
       "((A\r)B\r((A)\rB\r",
       {{"((A)B", 6}, {"((A)", 11}, {"B", 13}, {"", 14}}},
      {"tabs are dropped unless stored as blanks", kPlain, "A\tB\r", {{"AB", 3}, {"", 4}}},
      {"tabs stored as blanks", kFileList, "A\tB\r", {{"A B", 3}, {"", 4}}},
      {"the separator pass blanks commas", kSeparatorPass, "a,b(c)\r", {{"a b c ", 6}, {"", 7}}},
      {"colons stay unless asked for", kSeparatorPass, "00:02:00\r", {{"00:02:00", 8}, {"", 9}}},
      {"colons become blanks", kColons, "00:02:00\r", {{"00 02 00", 8}, {"", 9}}},
      {"a semicolon without the comment rule is only dropped",
       kPlain,
       "A;B\r",
       {{"AB", 3}, {"", 4}}},
      {"an empty file", kFileList, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FetchAll(c.reader, c.bytes), c.calls);
  }
}

TEST_F(LineReaderTest, KeepsALongLineWhole) {
  std::string line;
  for (int i = 0; i < 5000; ++i) line += char('A' + i % 26);
  const std::string bytes = line + "\r\nNEXT\r\n";
  const std::vector<Fetched> expected = {{line, 5000}, {"NEXT", 5006}, {"", 5008}};
  EXPECT_EQ(FetchAll(kFileList, bytes), expected);
}

TEST_F(LineReaderTest, GoesByPositionAndSizeNotByTheStream) {
  dir.Write("list.txt", std::string("ONE\r\nTWO\r\nTHREE\r\n"));
  std::FILE* file = std::fopen("list.txt", "rb");
  ASSERT_TRUE(file);
  int32_t position = 0;
  EXPECT_EQ(FetchLine(kFileList, file, 17, position), "ONE");
  EXPECT_EQ(position, 3);

  // The stream is moved elsewhere between calls; the held position decides what is read.
  std::fseek(file, 12, SEEK_SET);
  std::getc(file);
  EXPECT_EQ(FetchLine(kFileList, file, 17, position), "TWO");
  EXPECT_EQ(position, 8);

  int32_t again = 0; // a position behind the stream reads the first line once more
  EXPECT_EQ(FetchLine(kFileList, file, 17, again), "ONE");
  EXPECT_EQ(again, 3);

  // `size` counts, not the file's length: the data ends before THREE is complete.
  EXPECT_EQ(FetchLine(kFileList, file, 13, position), "");
  EXPECT_EQ(position, 13);

  // At or beyond the end, and with no data, the empty string comes back at once.
  int32_t beyond = 20;
  EXPECT_EQ(FetchLine(kFileList, file, 17, beyond), "");
  EXPECT_EQ(beyond, 20);
  int32_t start = 0;
  EXPECT_EQ(FetchLine(kFileList, file, 0, start), "");
  EXPECT_EQ(start, 0);
  std::fclose(file);
}

TEST_F(LineReaderTest, BytesMissingFromTheFileAreNoBytes) {
  dir.Write("short.txt", std::string("AB\r"));
  std::FILE* file = std::fopen("short.txt", "rb");
  ASSERT_TRUE(file);
  int32_t position = 0;
  EXPECT_EQ(FetchLine(kFileList, file, 3, position), "AB");
  // A size beyond the file: the call runs to `size` and returns nothing.
  EXPECT_EQ(FetchLine(kFileList, file, 40, position), "");
  EXPECT_EQ(position, 40);
  std::fclose(file);
}

TEST_F(LineReaderTest, ReadsDataAddedAfterTheStreamReachedItsEnd) {
  dir.Write("grow.txt", std::string("A\r"));
  std::FILE* file = std::fopen("grow.txt", "rb");
  ASSERT_TRUE(file);
  int32_t position = 0;
  EXPECT_EQ(FetchLine(kFileList, file, 2, position), "A");
  EXPECT_EQ(FetchLine(kFileList, file, 4, position), ""); // runs into the end of the file
  std::FILE* append = std::fopen("grow.txt", "ab");
  ASSERT_TRUE(append);
  std::fputs("B\r", append);
  std::fclose(append);
  position = 2; // where the stream stopped
  EXPECT_EQ(FetchLine(kFileList, file, 4, position), "B");
  EXPECT_EQ(position, 3);
  std::fclose(file);
}

} // namespace
} // namespace vellisk
