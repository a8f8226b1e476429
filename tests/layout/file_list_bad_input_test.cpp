// File lists that no user means to write: binary bytes, lines far past the 1023 characters of a
// line buffer, zero bytes, 100,000 FILE lines, paths around the 260 characters of Windows paths,
// names with bytes above 127. Each ends with the program's own messages, or none, and changes
// nothing that the list does not ask for.
#include "layout/file_list.h"

#include "layout/layout_session.h"
#include "support/line_reader.h"
#include "tests/harness/recording_ui.h"
#include "tests/harness/temp_folder.h"
#include "tests/layout/test_helpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

namespace vellisk {
namespace {

namespace fs = std::filesystem;
using testing::Box;
using testing::Bytes;
using testing::Pattern;
using testing::Recorded;
using testing::Slice;
using testing::TempFolder;
using testing::XorEvery512;

// The profile of SLPS01513: 49 entries at this offset.
constexpr size_t kTableOffset = 0x2822C;
constexpr size_t kEntries = 49;

class BadList : public ::testing::Test {
protected:
  void SetUp() override {
    Recorded().Clear();
    session.ReaderLink = &reader;
    session.StartSector = 7;
    session.RunningSector = 9;
    dir.Write("CD\\A.BIN", Pattern(3000, 1)); // 2 sectors
    dir.Write("CD\\SLPS_015.13", Pattern(kTableOffset + kEntries * 8 + 100, 2));
  }

  void Run(const std::string& list) {
    dir.Write("filelist.txt", list);
    UpdateEXE(".\\filelist.txt", session);
  }

  // Every file below the folder but the list itself.
  std::map<std::string, Bytes> Files() const {
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
      const std::string relative = fs::relative(entry.path(), dir.path()).generic_string();
      if (entry.is_regular_file() && relative != "filelist.txt")
        files[relative] = dir.Read(relative);
    }
    return files;
  }

  TempFolder dir;
  LineReader reader{};
  LayoutSession session{};
};

TEST_F(BadList, BinaryBytesChangeNothing) {
  const auto before = Files();
  Run(std::string(reinterpret_cast<const char*>(Pattern(65536, 9).data()), 65536));
  // No line is a keyword line, and those are skipped without a word; what follows the last
  // carriage return was never a line, and the user hears of it.
  ASSERT_EQ(Recorded().boxes.size(), 1u);
  EXPECT_NE(Recorded().boxes[0].text.find(" of .\\filelist.txt were not read: "),
            std::string::npos);
  EXPECT_EQ(session.ProfileIndex, 0);
  EXPECT_EQ(session.StartSector, 7);
  EXPECT_EQ(session.RunningSector, 9);
  EXPECT_FALSE(session.Table);
  EXPECT_EQ(Files(), before);
}

// A folder opened as a file gave a size of 2 GiB on posix (its end position is no size), and the
// reader went through all of it byte by byte: "HOL \" hung batch mode (found by the batch fuzzer).
TEST_F(BadList, AFolderInPlaceOfAFileIsReportedAsOneThatCannotBeOpened) {
  const auto before = Files();
  UpdateEXE(".\\CD", session);
  EXPECT_EQ(Recorded().boxes, (std::vector<Box>{{"Vellisk", "UpdateEXE() Fail!"}}));
  Recorded().Clear();
  Run("HOL SLPS01513\r\nFILE .\\CD\r\nEXE .\\CD\r\n");
  EXPECT_EQ(session.RunningSector, 9); // a folder is no file of the disc
  EXPECT_EQ(
      Recorded().boxes,
      (std::vector<Box>{{"Vellisk", "GetSize() Fail!"},
                        {"Vellisk", "Extract() Fail!"},
                        {"Vellisk", "1 FILE lines name no file that can be read and got length "
                                    "0; the first is on line 2: \".\\CD\""}}));
  EXPECT_EQ(Files(), before);
  EXPECT_TRUE(fs::is_directory(dir.path() / "CD"));
}

TEST_F(BadList, LinesFarLongerThanTheLineBufferAreKeptWhole) {
  struct Case {
    std::string name;
    std::string list;
    int32_t start, running;
    std::vector<Box> boxes;
  };
  // A line of exactly `length` characters: SADR, blanks, and the number at its very end.
  auto sadrOf = [](size_t length, const char* number) {
    std::string line = "SADR";
    line.append(length - line.size() - std::strlen(number), ' ');
    return line + number + "\r\n";
  };
  const std::vector<Box> missingExe = {{"Vellisk", "GetSize() Fail!"},
                                       {"Vellisk", "Extract() Fail!"}};
  const Case cases[] = {
      {"1023 characters", sadrOf(1023, "77"), 77, 77, {}},
      {"1024 characters", sadrOf(1024, "78"), 78, 78, {}},
      {"1025 characters", sadrOf(1025, "79"), 79, 79, {}},
      {"3000 characters", sadrOf(3000, "42"), 42, 42, {}},
      {"a comment of 100,000 characters",
       "; " + std::string(100000, 'c') + "\r\nSADR 5\r\n",
       5,
       5,
       {}},
      {"a missing file of a long name",
       "FILE .\\CD\\" + std::string(3000, 'F') + ".BIN\r\n",
       7,
       9,
       {{"Vellisk", "1 FILE lines name no file that can be read and got length 0; the first is on "
                    "line 1: \".\\CD\\" +
                        std::string(3000, 'F') + ".BIN\""}}},
      {"a missing executable of a long name",
       "HOL SLUS00747\r\nEXE .\\CD\\" + std::string(5000, 'E') + ".EXE\r\n", 7, 9, missingExe},
      {"a long line before a FILE line",
       std::string(5000, 'x') + "\r\nFILE .\\CD\\A.BIN\r\n",
       7,
       11,
       {}},
  };
  const auto before = Files();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorded().Clear();
    session.StartSector = 7;
    session.RunningSector = 9;
    Run(c.list);
    EXPECT_EQ(session.StartSector, c.start);
    EXPECT_EQ(session.RunningSector, c.running);
    EXPECT_EQ(Recorded().boxes, c.boxes);
    EXPECT_EQ(Files(), before);
  }
}

TEST_F(BadList, ZeroBytesEndTheLineForItsWords) {
  struct Case {
    const char* name;
    std::string list;
    int32_t profile, start, running;
  };
  using namespace std::string_literals;
  const Case cases[] = {
      {"inside an argument", "SADR 12\0 34\r\n"s, 0, 12, 12},
      {"inside a keyword", "HO\0L SLPS01513\r\n"s, 0, 7, 9},
      {"at the start of a line", "\0SADR 5\r\n"s, 0, 7, 9},
      {"inside a path", "FILE .\\CD\\A.BIN\0X.BIN\r\n"s, 0, 7, 11},
      {"lines after it still count", "SADR\0\r\nSADR 3\r\nHOL SLPS01513\r\n"s, 8, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session = LayoutSession{};
    session.ReaderLink = &reader;
    session.StartSector = 7;
    session.RunningSector = 9;
    Run(c.list);
    EXPECT_EQ(session.ProfileIndex, c.profile);
    EXPECT_EQ(session.StartSector, c.start);
    EXPECT_EQ(session.RunningSector, c.running);
  }
  EXPECT_TRUE(Recorded().boxes.empty());
}

// The table's lengths and the sector arithmetic are 32-bit: a file of 2 GiB or more gets the
// entry of length 0, as one that cannot be opened, and the user is told which (sparse files keep
// the fixture small). A length taken modulo 2^32 would have given 100 for the second.
TEST_F(BadList, FilesOf2GiBOrMoreGetLengthZeroAndTheFirstIsNamed) {
  const uintmax_t sizes[] = {uintmax_t(1) << 31, (uintmax_t(1) << 32) + 100, uintmax_t(3) << 30};
  for (size_t i = 0; i < 3; ++i) {
    const fs::path big = dir.Write("CD\\BIG" + std::to_string(i) + ".BIN", "");
    std::error_code failed;
    fs::resize_file(big, sizes[i], failed);
    if (failed) GTEST_SKIP() << "no file of that size can be made here: " << failed.message();
  }
  const Bytes exe = dir.Read("CD\\SLPS_015.13");
  Run("HOL SLPS01513\r\nSADR 10\r\n; large files\r\nFILE .\\CD\\BIG0.BIN\r\nFILE .\\CD\\A.BIN\r\n"
      "FILE .\\CD\\BIG1.BIN\r\nFILE .\\CD\\BIG2.BIN\r\nFILE .\\CD\\A.BIN\r\nEXE .\\CD\\SLPS_015.13\r\n");
  EXPECT_EQ(session.RunningSector, 14); // two sectors of A.BIN, twice
  const Bytes table = Slice(dir.Read("CD\\SLPS_015.13"), kTableOffset, 5 * 8);
  const Bytes none(8, 0);
  EXPECT_EQ(Slice(table, 0, 8), none);
  EXPECT_EQ(Slice(table, 16, 8), none);
  EXPECT_EQ(Slice(table, 24, 8), none);
  EXPECT_EQ(Slice(table, 8, 4), (Bytes{0xB8, 0x0B, 0, 0})); // 3000 bytes at sector 10
  EXPECT_EQ(table[12], 10);
  EXPECT_EQ(table[32 + 4], 12);
  EXPECT_EQ(
      Recorded().boxes,
      (std::vector<Box>{{"Vellisk", "3 FILE lines name files of 2 GiB or more, which the table "
                                    "cannot describe, and got length 0; the first is on line 4: "
                                    "\".\\CD\\BIG0.BIN\""}}));
}

// "%d" would overflow on these (undefined behaviour); read without overflow, a number beyond 32
// bits is named and its line changes nothing.
TEST_F(BadList, NumbersBeyond32BitsAreNamedAndChangeNothing) {
  Run("SADR 99999999999\r\nDIR 99999999999999999999999999\r\nSADR -2147483649\r\nDIR 2147483648\r\n");
  EXPECT_EQ(session.StartSector, 7);
  EXPECT_EQ(session.RunningSector, 7); // SADR copies the start sector it kept, as with no number
  const std::vector<Box> boxes = {
      {"Vellisk", "SADR 99999999999 is no sector number of 32 bits: the start sector stays 7"},
      {"Vellisk", "DIR 99999999999999999999999999 is no count of 32 bits: nothing is reserved"},
      {"Vellisk", "SADR -2147483649 is no sector number of 32 bits: the start sector stays 7"},
      {"Vellisk", "DIR 2147483648 is no count of 32 bits: nothing is reserved"}};
  EXPECT_EQ(Recorded().boxes, boxes);
  Recorded().Clear();
  Run("SADR 2147483647\r\nSADR -2147483648\r\n"); // the ends of the range are numbers
  EXPECT_EQ(session.StartSector, INT32_MIN);
  EXPECT_TRUE(Recorded().boxes.empty());
}

TEST_F(BadList, AHundredThousandFileLinesFillTheTableAndSaySoOnce) {
  std::string list = "HOL SLPS01513\r\nSADR 23\r\n";
  for (int i = 0; i < 100000; ++i) list += "FILE .\\CD\\A.BIN\r\n";
  list += "EXE .\\CD\\SLPS_015.13\r\n";
  const Bytes exe = dir.Read("CD\\SLPS_015.13");
  Run(list);

  EXPECT_EQ(
      Recorded().boxes,
      (std::vector<Box>{{"Vellisk", "99951 FILE lines did not fit the table of 49 entries"}}));
  EXPECT_EQ(session.RunningSector, 23 + 2 * 100000); // every line moved it, stored or not
  const Bytes written = dir.Read("CD\\SLPS_015.13");
  ASSERT_EQ(written.size(), exe.size());
  const uint8_t check = XorEvery512(Pattern(3000, 1));
  for (size_t i = 0; i < kEntries; ++i) {
    SCOPED_TRACE(i);
    const uint32_t sector = uint32_t(23 + 2 * i);
    const Bytes entry = {0xB8, 0x0B, 0x00, 0x00, uint8_t(sector), uint8_t(sector >> 8),
                         0x00, check};
    EXPECT_EQ(Slice(written, kTableOffset + 8 * i, 8), entry);
  }
  EXPECT_EQ(Slice(written, 0, kTableOffset), Slice(exe, 0, kTableOffset));
  const size_t end = kTableOffset + kEntries * 8;
  EXPECT_EQ(Slice(written, end, exe.size() - end), Slice(exe, end, exe.size() - end));
}

// A path of the folder's own form with exactly `length` characters, and the same for the system.
std::string PathOfLength(const TempFolder& dir, size_t length, const char* extension) {
  const std::string folder = dir.AppPath() + "\\";
  return folder + std::string(length - folder.size() - std::strlen(extension), 'P') + extension;
}

// The path as the system's 8-bit functions take it.
std::string SystemForm(std::string path) {
  if (fs::path::preferred_separator == '/')
    for (char& c : path)
      if (c == '\\') c = '/';
  return path;
}

// Whether the system's 8-bit file functions, which the program uses, reach this path at all.
bool Reachable(const std::string& path) {
  std::FILE* file = std::fopen(SystemForm(path).c_str(), "rb");
  if (file) std::fclose(file);
  return file != nullptr;
}

// The same path for the wide functions, in the long form where Windows needs it (these paths
// are ASCII).
fs::path WidePath(const std::string& path) {
  const std::string system = SystemForm(path);
  if (fs::path::preferred_separator == '\\' && system.size() >= 260)
    return fs::path("\\\\?\\" + system);
  return fs::path(system);
}

void WriteLong(const std::string& path, const Bytes& bytes) {
  std::ofstream out(WidePath(path), std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

Bytes ReadLong(const std::string& path) {
  std::ifstream in(WidePath(path), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(BadList, PathsAroundTheWindowsLimitAreReadWholeOrReported) {
  for (size_t length : {259u, 260u, 261u}) {
    SCOPED_TRACE(length);
    const std::string data = PathOfLength(dir, length, ".BIN");
    WriteLong(data, Pattern(5000, 3)); // 3 sectors
    Recorded().Clear();
    session.RunningSector = 100;
    Run("FILE \"" + data + "\"\r\n");
    // The file is read when the system's 8-bit functions reach it; otherwise it counts as missing.
    EXPECT_EQ(session.RunningSector, Reachable(data) ? 103 : 100);
    EXPECT_TRUE(Recorded().boxes.empty());
  }
}

TEST_F(BadList, ExecutablesAroundTheWindowsLimitArePatchedOrLeftAlone) {
  for (size_t length : {259u, 260u, 261u}) {
    SCOPED_TRACE(length);
    const std::string exePath = PathOfLength(dir, length, ".EXE");
    const Bytes exe = Pattern(kTableOffset + kEntries * 8, 4);
    WriteLong(exePath, exe);
    Recorded().Clear();
    Run("HOL SLPS01513\r\nSADR 23\r\nFILE .\\CD\\A.BIN\r\nEXE \"" + exePath + "\"\r\n");
    const Bytes after = ReadLong(exePath);
    ASSERT_EQ(after.size(), exe.size());
    if (Recorded().boxes.empty()) {
      const Bytes entry = {0xB8, 0x0B, 0x00, 0x00, 23, 0x00, 0x00, XorEvery512(Pattern(3000, 1))};
      EXPECT_EQ(Slice(after, kTableOffset, 8), entry);
      EXPECT_EQ(Slice(after, 0, kTableOffset), Slice(exe, 0, kTableOffset));
    } else {
      // Refused: reported under the product's name, and not a byte changed.
      for (const Box& box : Recorded().boxes) EXPECT_EQ(box.caption, "Vellisk");
      EXPECT_EQ(Recorded().boxes.back().text, "Extract() Fail!");
      EXPECT_EQ(after, exe);
    }
    // Posix has no 260-character limit in any call the program makes: there nothing is refused.
    // Windows refuses some of these paths, in the temporary file's longer name or in the
    // replacement of the executable by it, and then the executable keeps every byte.
    if (fs::path::preferred_separator == '/') {
      EXPECT_EQ(Recorded().boxes, std::vector<Box>());
    }
    std::error_code ignored;
    fs::remove(WidePath(exePath), ignored);
  }
}

TEST_F(BadList, NamesWithBytesAbove127AreFound) {
  const std::string name = "CD\\\xC4\xE9\xFF.BIN";
  const std::string exeName = "CD\\\xC4X\xE9.EXE";
  const Bytes data = Pattern(700, 5);
  const Bytes exe = Pattern(kTableOffset + kEntries * 8, 6);
  // Made through the same 8-bit functions that the program calls.
  for (const auto& [path, bytes] : {std::pair{name, data}, std::pair{exeName, exe}}) {
    std::FILE* file = std::fopen(SystemForm(dir.AppPath() + "\\" + path).c_str(), "wb");
    ASSERT_TRUE(file);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  Run("HOL SLPS01513\r\nSADR 30\r\nFILE .\\" + name + "\r\nEXE .\\" + exeName + "\r\n");
  EXPECT_TRUE(Recorded().boxes.empty());
  EXPECT_EQ(session.RunningSector, 31);
  std::FILE* file = std::fopen(SystemForm(dir.AppPath() + "\\" + exeName).c_str(), "rb");
  ASSERT_TRUE(file);
  Bytes after(exe.size() + 1);
  after.resize(std::fread(after.data(), 1, after.size(), file));
  std::fclose(file);
  ASSERT_EQ(after.size(), exe.size());
  EXPECT_EQ(Slice(after, kTableOffset, 8),
            (Bytes{0xBC, 0x02, 0x00, 0x00, 30, 0x00, 0x00, XorEvery512(data)}));
}

} // namespace
} // namespace vellisk
