// The table and the image agree end to end, with Vellisk's own pieces: Vellisk's walk writes
// disc.ctl for a tree, a file list written for that tree by the documented rule goes through
// UpdateEXE into the executable, buildcd and stripiso make the image, and every entry of the
// executable's table names the start sector and length that the image's directory records give.
// The files whose sectors are stream sectors are disc.ctl's XASource files, and the table marks
// them as streams; it also marks BSS, ITP, VBS and EMS files, whose sectors are Form 1 data, as a
// game's table was written. Both programs walk
// the list by discrules::PlaceLine, whose cases tests/discrules/ holds; this is the one case that
// shows the whole way.
#include "builder/control_file.h"
#include "discrules/list_arithmetic.h"
#include "layout/file_list.h"
#include "layout/layout_session.h"
#include "support/line_reader.h"
#include "tests/harness/recording_ui.h"
#include "tests/harness/temp_folder.h"
#include "tests/tools/disc_fixture.h"
#include "tests/tools/disc_reader.h"
#include "tools/buildcd/buildcd_command.h"
#include "tools/stripiso/stripiso_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace vellisk {
namespace {

using testing::Pattern;
using testing::TempFolder;

// The XA attributes of a record whose sectors are stream sectors.
constexpr uint16_t kXaForm2 = 0x1000;
constexpr uint16_t kXaInterleaved = 0x2000;

struct ControlFacts {
  std::vector<std::string> sources;   // in the order of the File lines
  std::vector<std::string> discPaths; // the same files as the disc names them
  std::vector<int> directoryEntries;  // entries of each directory, the root first
};

std::string Trim(const std::string& line) {
  const size_t begin = line.find_first_not_of('\t');
  std::string text = begin == std::string::npos ? std::string() : line.substr(begin);
  while (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

// What a user reads off disc.ctl to write the file list: the directories and their entry counts,
// the files in their order.
ControlFacts ReadControlFile() {
  ControlFacts facts;
  std::istringstream lines(testing::ReadText("disc.ctl"));
  std::vector<size_t> open;
  std::vector<std::string> names;
  std::string line;
  while (std::getline(lines, line)) {
    const std::string text = Trim(line);
    if (text == "Hierarchy") {
      open.push_back(facts.directoryEntries.size());
      facts.directoryEntries.push_back(0);
    } else if (text.rfind("Directory ", 0) == 0) {
      ++facts.directoryEntries[open.back()];
      open.push_back(facts.directoryEntries.size());
      facts.directoryEntries.push_back(0);
      names.push_back(text.substr(10));
    } else if (text == "EndDirectory") {
      open.pop_back();
      names.pop_back();
    } else if (text.rfind("File ", 0) == 0) {
      ++facts.directoryEntries[open.back()];
      std::string path;
      for (const auto& name : names) path += "/" + name;
      facts.discPaths.push_back(path + "/" + text.substr(5));
    } else if (text.rfind("Source ", 0) == 0 || text.rfind("XASource ", 0) == 0) {
      facts.sources.push_back(text.substr(text.find(' ') + 1));
    }
  }
  return facts;
}

// A tree under disc\ whose file list is written by the documented rule from disc.ctl, patched by
// UpdateEXE and built into disc.bin by buildcd and stripiso.
class Agreement : public ::testing::Test {
protected:
  void SetUp() override {
    testing::Recorded().Clear();
    session.ReaderLink = &reader;
  }

  // What disc.ctl says of the tree, as the build writes it.
  ControlFacts Control() {
    CreateCtl(root.c_str(), session);
    return ReadControlFile();
  }

  // `head` and the lines that place every directory and file in disc.ctl's order, through
  // UpdateEXE; then disc.ctl again (as the build does, after the executable was patched) and the
  // image.
  void PatchAndBuild(const ControlFacts& facts, std::string list) {
    for (int entries : facts.directoryEntries)
      list += "DIR " + std::to_string(entries + 2) + "\r\n";
    for (const auto& source : facts.sources) list += "FILE " + source + "\r\n";
    list += "EXE " + root + "\\SLUS_007.47\r\n";
    dir.Write("filelist.txt", list);
    UpdateEXE(".\\filelist.txt", session);
    ASSERT_NE(session.ProfileIndex, 0);
    EXPECT_TRUE(testing::Recorded().boxes.empty());
    CreateCtl(root.c_str(), session);
    std::ostringstream out, err;
    ASSERT_EQ(buildcd::RunBuildcd({"-e1", "-i", "-l", "-m", "-zjp", "disc.cti"}, out, err), 0)
        << err.str();
    ASSERT_EQ(stripiso::RunStripiso({"s", "2352", "disc.img", ".\\disc.bin"}, out, err), 0)
        << err.str();
  }

  TempFolder dir;
  LineReader reader{};
  LayoutSession session{};
  const std::string root = dir.AppPath() + "\\disc";
};

TEST_F(Agreement, TheExecutablesTableNamesTheSectorsOfTheImage) {
  dir.Write("disc\\SLUS_007.47",
            Pattern(600000, 1)); // room for the table of 983 entries at 0x87654
  dir.Write("disc\\SYSTEM.CNF", std::string("BOOT = cdrom:\\SLUS_007.47;1\r\n"));
  dir.Write("disc\\EMPTY.DAT", std::vector<uint8_t>());
  dir.Write("disc\\EXACT.BIN", Pattern(2048, 2));
  dir.Write("disc\\DATA\\MAP\\AREA.DAT", Pattern(12345, 3));
  dir.Write("disc\\DATA\\ONE.BIN", Pattern(1, 4));
  dir.Write("disc\\MOVIE\\INTRO.STR", testing::MakeStream(45, 5));
  dir.Write("disc\\SOUND\\BGM.XA", testing::MakeStream(8, 6));
  // Streams to the table, Form 1 data to disc.ctl.
  for (const char* extension : {"BSS", "ITP", "VBS", "EMS"})
    dir.Write(std::string("disc\\STILL\\PICTURE.") + extension, Pattern(3000, 8));
  for (int i = 0; i < 40; ++i)
    dir.Write("disc\\MANY\\F" + std::to_string(100 + i) + ".BIN", Pattern(size_t(i) * 700, 7));
  dir.Write("LICENSE\\LICENSEJ.DAT", std::vector<uint8_t>(32768));
  dir.Write("disc.cti", testing::DefaultDescriptionText());

  const ControlFacts facts = Control();
  ASSERT_EQ(facts.sources.size(), 52u);
  PatchAndBuild(facts, "HOL SLUS00747\r\nSADR 22\r\n");
  if (HasFatalFailure()) return;
  const testing::RawDisc disc(testing::ReadBytes("disc.bin"));

  const auto executable = dir.Read("disc\\SLUS_007.47");
  const size_t table = size_t(ProfileTable[session.ProfileIndex].TableOffset);
  for (size_t i = 0; i < facts.discPaths.size(); ++i) {
    SCOPED_TRACE(facts.discPaths[i]);
    const testing::DiscEntry* entry = disc.Find(facts.discPaths[i]);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(testing::Little32(&executable[table + 8 * i]), entry->size);
    EXPECT_EQ(testing::Little32(&executable[table + 8 * i + 4]) & 0xFFFFFF, entry->start);
    const bool streamSectors = (entry->xaAttributes & (kXaForm2 | kXaInterleaved)) != 0;
    const std::string& path = facts.discPaths[i];
    const std::string extension = path.substr(path.find_last_of('.') + 1);
    const bool formOneStream =
        extension == "BSS" || extension == "ITP" || extension == "VBS" || extension == "EMS";
    EXPECT_EQ(executable[table + 8 * i + 7] == 0xFF, streamSectors || formOneStream);
    if (formOneStream) {
      EXPECT_FALSE(streamSectors);
    }
  }
}

// Tables of other forms, one in a data file and one in the executable beside the profile's: the
// image holds every table as written, each entry names the sector and length of the image's
// record of its file, and the profile's check byte of the data file is that of its bytes on the
// image, table and all.
TEST_F(Agreement, TablesOfEveryFormInAnyFileNameTheSectorsOfTheImage) {
  dir.Write("disc\\SLUS_007.47", Pattern(600000, 1));
  dir.Write("disc\\SYSTEM.CNF", std::string("BOOT = cdrom:\\SLUS_007.47;1\r\n"));
  dir.Write("disc\\DATA\\INDEX.BIN", Pattern(1000, 2));
  dir.Write("disc\\DATA\\LEVEL1.DAT", Pattern(12345, 3));
  dir.Write("disc\\DATA\\LEVEL2.DAT", Pattern(30000, 4));
  dir.Write("disc\\MOVIE\\INTRO.STR", testing::MakeStream(45, 5));
  dir.Write("LICENSE\\LICENSEJ.DAT", std::vector<uint8_t>(32768));
  dir.Write("disc.cti", testing::DefaultDescriptionText());

  const ControlFacts facts = Control();
  ASSERT_EQ(facts.sources.size(), 6u);
  const char* const named[] = {"\\DATA\\LEVEL1.DAT", "\\DATA\\LEVEL2.DAT", "\\MOVIE\\INTRO.STR"};
  std::string list = "HOL SLUS00747\r\nSADR 22\r\n";
  // BCD disc addresses with the lead-in and lengths in sectors, 8 bytes an entry, at byte 0 of
  // INDEX.BIN (a byte that check bytes sum); 32-bit big-endian sectors and byte lengths, 12 bytes
  // an entry, in the executable.
  list += "TABLEAT " + root + "\\DATA\\INDEX.BIN 0 3 8 BCD150@0 SECTORS@4\r\n";
  for (const char* path : named) list += "NAMES " + root + path + "\r\n";
  list += "TABLEAT " + root + "\\SLUS_007.47 0x100 3 12 BE32@0 BYTES@4 XOR@8\r\n";
  for (const char* path : named) list += "NAMES " + root + path + "\r\n";
  PatchAndBuild(facts, list);
  if (HasFatalFailure()) return;
  const testing::RawDisc disc(testing::ReadBytes("disc.bin"));
  const std::vector<uint8_t> index = disc.ReadFile(*disc.Find("/DATA/INDEX.BIN"));
  const std::vector<uint8_t> executable = disc.ReadFile(*disc.Find("/SLUS_007.47"));
  EXPECT_EQ(index, dir.Read("disc\\DATA\\INDEX.BIN"));
  const auto bcd = [](uint8_t value) { return uint32_t(value >> 4) * 10 + (value & 15u); };
  for (size_t i = 0; i < 3; ++i) {
    std::string path = named[i];
    std::replace(path.begin(), path.end(), '\\', '/');
    SCOPED_TRACE(path);
    const testing::DiscEntry* file = disc.Find(path);
    ASSERT_NE(file, nullptr);
    const uint8_t* entry = &index[8 * i];
    EXPECT_EQ(bcd(entry[0]) * 4500 + bcd(entry[1]) * 75 + bcd(entry[2]) - 150, file->start);
    EXPECT_EQ(testing::Little32(entry + 4), (file->size + 2047) / 2048);
    const uint8_t* other = &executable[0x100 + 12 * i];
    EXPECT_EQ(uint32_t(other[0]) << 24 | other[1] << 16 | other[2] << 8 | other[3], file->start);
    EXPECT_EQ(testing::Little32(other + 4), file->size);
    const std::vector<uint8_t> bytes = disc.ReadFile(*file);
    EXPECT_EQ(other[8], i == 2 ? 0xFF : discrules::CheckByteOf(bytes.data(), bytes.size()));
  }
  // The profile's table: INDEX.BIN's check byte is that of the image's INDEX.BIN.
  const size_t table = size_t(ProfileTable[session.ProfileIndex].TableOffset);
  for (size_t i = 0; i < facts.discPaths.size(); ++i)
    if (facts.discPaths[i] == "/DATA/INDEX.BIN") {
      EXPECT_EQ(testing::Little32(&executable[table + 8 * i + 4]) & 0xFFFFFF,
                disc.Find("/DATA/INDEX.BIN")->start);
      EXPECT_EQ(executable[table + 8 * i + 7], discrules::CheckByteOf(index.data(), index.size()));
      EXPECT_NE(index[0], Pattern(1000, 2)[0]); // the table changed a byte the check byte sums
    }
}

} // namespace
} // namespace vellisk
