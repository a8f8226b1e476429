// Tables of the files in forms other than the boot file's 8-byte one, in the executable and in a
// data file of an image that another tool made: ripcd finds each by its entries, writes its
// TABLEAT and NAMES lines, and the rebuild keeps every entry true when a file before the table's
// files grew. Bytes that only look like a table (random data, a run naming two files, sectors
// beside numbers that are not their files' lengths) give no table, and ripcd says so.
#include "tests/harness/temp_folder.h"
#include "tests/tools/disc_fixture.h"
#include "tests/tools/disc_reader.h"
#include "tests/tools/foreign_image.h"
#include "tests/tools/game_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>

namespace vellisk::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBoot = "SLPS_999.99"; // no profile knows it
constexpr const char* kIndex = "DATA\\INDEX.BIN";
constexpr size_t kFiles = 16; // DATA\F00.BIN .. F15.BIN
constexpr size_t kUnused = 5; // the entry between the 5th and 6th files names nothing
constexpr size_t kEntries = kFiles + 1;
constexpr uint32_t kInExe = 0x1234; // where each table lies in its file
constexpr uint32_t kInIndex = 0x40;

enum class Start { Le32, Le24, Be32, Bcd, Bcd150, Msf, Msf150 };
enum class Length { None, Bytes, Sectors, Stream };

// The form as the test writes it and as the TABLEAT line must read it.
struct Form {
  Start start;
  uint32_t startAt;
  Length length;
  uint32_t lengthAt;
  int checkAt; // an XOR check byte there, or -1
  uint32_t stride;
  const char* fields; // the TABLEAT line's fields
};

uint8_t Bcd(uint32_t value) { return uint8_t(value / 10 << 4 | value % 10); }
uint32_t FromBcd(uint8_t value) { return (value >> 4) * 10u + (value & 15); }

void PutLe(uint8_t* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = uint8_t(value >> (8 * i));
}
uint32_t GetLe(const uint8_t* at, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | at[i];
  return value;
}

void PutStart(uint8_t* at, Start start, uint32_t sector) {
  switch (start) {
  case Start::Le32: PutLe(at, sector, 4); return;
  case Start::Le24: PutLe(at, sector, 3); return;
  case Start::Be32:
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(sector >> (24 - 8 * i));
    return;
  default: break;
  }
  const bool leadIn = start == Start::Bcd150 || start == Start::Msf150;
  const bool bcd = start == Start::Bcd || start == Start::Bcd150;
  const uint32_t frames = sector + (leadIn ? 150 : 0);
  const uint32_t parts[3] = {frames / 4500, frames / 75 % 60, frames % 75};
  for (int i = 0; i < 3; ++i) at[i] = bcd ? Bcd(parts[i]) : uint8_t(parts[i]);
}

uint32_t GetStart(const uint8_t* at, Start start) {
  switch (start) {
  case Start::Le32: return GetLe(at, 4);
  case Start::Le24: return GetLe(at, 3);
  case Start::Be32: return uint32_t(at[0]) << 24 | at[1] << 16 | at[2] << 8 | at[3];
  default: break;
  }
  const bool leadIn = start == Start::Bcd150 || start == Start::Msf150;
  const bool bcd = start == Start::Bcd || start == Start::Bcd150;
  uint32_t parts[3];
  for (int i = 0; i < 3; ++i) parts[i] = bcd ? FromBcd(at[i]) : at[i];
  return parts[0] * 4500 + parts[1] * 75 + parts[2] - (leadIn ? 150 : 0);
}

uint32_t InUnits(Length length, size_t bytes) {
  if (length == Length::Sectors) return uint32_t((bytes + 2047) / 2048);
  if (length == Length::Stream) return uint32_t((bytes + 2335) / 2336);
  return uint32_t(bytes);
}

uint8_t XorEvery512(const std::vector<uint8_t>& bytes) {
  uint8_t check = 0;
  for (size_t i = 0; i < bytes.size(); i += 512) check ^= bytes[i];
  return check;
}

std::vector<uint8_t> Random(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& byte : bytes) byte = uint8_t(random());
  return bytes;
}

std::string DataName(size_t i) {
  return "DATA\\F" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".BIN";
}

// SYSTEM.CNF, the executable, the index, FIRST.BIN before the table's files, then F00..F15 with a
// free sector after each; every file random bytes.
ForeignImage Disc() {
  ForeignImage image;
  image.folders = {"DATA"};
  const std::string cnf = std::string("BOOT = cdrom:\\") + kBoot + ";1\r\nTCB = 4\r\n";
  image.files.push_back(
      ForeignFileAt("SYSTEM.CNF", std::vector<uint8_t>(cnf.begin(), cnf.end()), 24));
  image.files.push_back(ForeignFileAt(kBoot, Random(60000, 1), 25));
  image.files.push_back(ForeignFileAt(kIndex, Random(3000, 2), 60));
  image.files.push_back(ForeignFileAt("DATA\\FIRST.BIN", Random(5000, 3), 62));
  uint32_t sector = 66;
  for (size_t i = 0; i < kFiles; ++i) {
    const size_t size = 9000 + (i * 7919) % 40000;
    image.files.push_back(ForeignFileAt(DataName(i), Random(size, unsigned(10 + i)), sector));
    sector += uint32_t((size + 2047) / 2048) + 1;
  }
  image.trackSectors = sector + 20;
  return image;
}

ForeignFile* FindFile(ForeignImage& image, const std::string& path) {
  for (ForeignFile& file : image.files)
    if (file.path == path) return &file;
  return nullptr;
}

// The table of the form at `offset` of `holder`: F00..F15 in order, the unused entry all zero but
// for a header byte, every byte besides the fields 0xA5 (kept as it stands).
void WriteTable(ForeignImage& image, const std::string& holder, uint32_t offset, const Form& form) {
  std::vector<uint8_t>& bytes = FindFile(image, holder)->bytes;
  size_t file = 0;
  for (size_t k = 0; k < kEntries; ++k) {
    uint8_t* entry = bytes.data() + offset + k * form.stride;
    std::fill(entry, entry + form.stride, k == kUnused ? 0 : 0xA5);
    if (k == kUnused) continue;
    const ForeignFile& named = *FindFile(image, DataName(file++));
    PutStart(entry + form.startAt, form.start, named.sector);
    if (form.length != Length::None)
      PutLe(entry + form.lengthAt, InUnits(form.length, named.bytes.size()), 4);
    if (form.checkAt >= 0) entry[form.checkAt] = XorEvery512(named.bytes);
  }
}

const Form kForms[] = {
    {Start::Le32, 0, Length::Bytes, 4, 8, 12, "LE32@0 BYTES@4 XOR@8"},
    {Start::Le24, 1, Length::Sectors, 4, -1, 8, "LE24@1 SECTORS@4"},
    {Start::Be32, 4, Length::Bytes, 8, -1, 16, "BE32@4 BYTES@8"},
    {Start::Bcd, 0, Length::Sectors, 4, -1, 8, "BCD@0 SECTORS@4"},
    {Start::Bcd150, 4, Length::Bytes, 0, -1, 8, "BCD150@4 BYTES@0"},
    {Start::Msf, 0, Length::Stream, 3, -1, 7, "MSF@0 STREAM@3"},
    {Start::Msf150, 2, Length::None, 0, -1, 6, "MSF150@2"},
};

class FormSearch : public ::testing::Test {
protected:
  void RipIt(const ForeignImage& image) {
    SaveBytes("orig.bin", image.Build());
    ASSERT_EQ(Rip("orig.bin", "rip", said), 0) << said;
  }
  void Rebuild() { ASSERT_EQ(BuildGame(dir.path() / "rip", dir.AppPath() + "\\rip", 0), ""); }

  TempFolder dir;
  std::string said;
};

TEST_F(FormSearch, EveryFormInTheExecutableAndInADataFileIsFoundAndKeptTrueWhenAFileGrows) {
  for (const Form& form : kForms) {
    for (const bool inExe : {true, false}) {
      const std::string holder = inExe ? kBoot : kIndex;
      const uint32_t offset = inExe ? kInExe : kInIndex;
      SCOPED_TRACE(std::string(form.fields) + " in " + holder);
      fs::remove_all("rip");
      ForeignImage image = Disc();
      WriteTable(image, holder, offset, form);
      RipIt(image);
      // Where the start is not the entry's first field, the entry is read from its first field.
      const uint32_t first =
          std::min({form.startAt, form.length == Length::None ? 99u : form.lengthAt});
      const std::string found = "table found in \\" + holder + " at byte " +
                                std::to_string(offset + first) + ": " + std::to_string(kEntries) +
                                " entries of " + std::to_string(form.stride) + " bytes (";
      ASSERT_NE(said.find(found), std::string::npos) << said;
      EXPECT_NE(said.find("naming 16 files\nripcd:   entry 1: \\DATA\\F00.BIN\n"),
                std::string::npos)
          << said;
      EXPECT_NE(said.find("entry 6: names no file, kept as it stands"), std::string::npos) << said;
      EXPECT_EQ(said.find("no table of the game's files is known"), std::string::npos) << said;
      const std::string list = ReadText("rip/filelist.txt");
      EXPECT_NE(
          list.find("NAMES .\\disc\\DATA\\F04.BIN\r\nNAMES -\r\nNAMES .\\disc\\DATA\\F05.BIN\r\n"),
          std::string::npos)
          << list;

      const RawDisc original(ReadBytes("orig.bin"));
      Rebuild();
      const std::string path = "/" + (inExe ? std::string(kBoot) : std::string("DATA/INDEX.BIN"));
      EXPECT_EQ(RawDisc(ReadBytes("rip/disc.bin"))
                    .ReadFile(*RawDisc(ReadBytes("rip/disc.bin")).Find(path)),
                original.ReadFile(*original.Find(path)));

      std::ofstream("rip/disc/DATA/FIRST.BIN", std::ios::binary | std::ios::app)
          << std::string(3 * 2048, 'x');
      Rebuild();
      const RawDisc rebuilt(ReadBytes("rip/disc.bin"));
      const std::vector<uint8_t> table = rebuilt.ReadFile(*rebuilt.Find(path));
      size_t file = 0;
      for (size_t k = 0; k < kEntries; ++k) {
        const uint8_t* entry = table.data() + offset + k * form.stride;
        if (k == kUnused) {
          EXPECT_EQ(std::count(entry, entry + form.stride, 0), ptrdiff_t(form.stride));
          continue;
        }
        const std::string name = DataName(file++);
        SCOPED_TRACE(name);
        std::string shown = "/" + name;
        std::replace(shown.begin(), shown.end(), '\\', '/');
        const DiscEntry* named = rebuilt.Find(shown);
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(named->start, original.Find(shown)->start + 3);
        EXPECT_EQ(GetStart(entry + form.startAt, form.start), named->start);
        if (form.length != Length::None) {
          EXPECT_EQ(GetLe(entry + form.lengthAt, 4), InUnits(form.length, named->size));
        }
        if (form.checkAt >= 0) {
          EXPECT_EQ(entry[form.checkAt], XorEvery512(rebuilt.ReadFile(*named)));
        }
      }
    }
  }
}

// Data that only looks like a table, or like two: none is taken, and ripcd says why.
TEST_F(FormSearch, BytesThatOnlyLookLikeATableGiveNone) {
  struct Case {
    const char* what;
    std::function<void(ForeignImage&)> spoil;
    const char* said;
  };
  const Form sectorsAndBytes = kForms[0];
  const Case cases[] = {
      {"random data", [](ForeignImage&) {}, "no table of files found in the 20 files searched"},
      {"a run naming two files",
       [&](ForeignImage& image) {
         WriteTable(image, kIndex, kInIndex, sectorsAndBytes);
         std::vector<uint8_t>& bytes = FindFile(image, kIndex)->bytes;
         for (size_t k = 2; k < kEntries; ++k)
           std::copy_n(bytes.begin() + kInIndex + (k % 2) * 12, 12,
                       bytes.begin() + kInIndex + k * 12);
       },
       "no table of files found"},
      // Eight sectors of files beside numbers that are not their lengths: too few sectors alone.
      {"sectors without their lengths",
       [](ForeignImage& image) {
         std::vector<uint8_t>& bytes = FindFile(image, kIndex)->bytes;
         for (size_t k = 0; k < 8; ++k) {
           PutLe(bytes.data() + kInIndex + k * 8, FindFile(image, DataName(k))->sector, 4);
           PutLe(bytes.data() + kInIndex + k * 8 + 4, uint32_t(1000 + 3 * k), 4);
         }
       },
       "is too short for chance not to explain it"},
      // Each entry names two files, by a little-endian and a big-endian sector: either reading
      // names all sixteen, and neither can be told from the other.
      {"two readings that name as many files",
       [](ForeignImage& image) {
         std::vector<uint8_t>& bytes = FindFile(image, kIndex)->bytes;
         for (size_t k = 0; k < kFiles; ++k) {
           uint8_t* entry = bytes.data() + kInIndex + k * 8;
           PutStart(entry, Start::Le32, FindFile(image, DataName(k))->sector);
           PutStart(entry + 4, Start::Be32, FindFile(image, DataName(kFiles - 1 - k))->sector);
         }
       },
       "two readings of the same bytes name as many files, so neither is taken"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    fs::remove_all("rip");
    ForeignImage image = Disc();
    test.spoil(image);
    RipIt(image);
    EXPECT_NE(said.find(test.said), std::string::npos) << said;
    EXPECT_EQ(said.find("ripcd: table found in"), std::string::npos) << said;
    EXPECT_NE(said.find("no table of the game's files is known"), std::string::npos) << said;
    EXPECT_EQ(ReadText("rip/filelist.txt").find("TABLEAT"), std::string::npos);
  }
}

} // namespace
} // namespace vellisk::testing
