// A tree built into an image by the two programs' code and read back sector by sector.
#include "tests/harness/temp_folder.h"
#include "tests/tools/disc_fixture.h"
#include "tests/tools/disc_reader.h"
#include "tests/tools/sector_checker.h"
#include "tools/buildcd/buildcd_command.h"
#include "tools/buildcd/image_writer.h"
#include "tools/cdxa/image_file.h"
#include "tools/cdxa/sector_codes.h"
#include "stripper/sectrim.h"
#include "tools/stripiso/stripiso_command.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vellisk::testing {
namespace {

// INTRO.STR is made with this many sectors, and the record test uses the same number to tell the
// stream's own sectors from the padding after them.
constexpr uint32_t kStreamSectors = 40;

// 12 sectors of 2336 bytes whose codes are deliberately not valid: they must arrive as given.
std::vector<uint8_t> LicenceLike() {
  // The pattern fills the places where EDC and ECC would stand, so a builder that recomputed them
  // would change the bytes and fail the comparison in ExpectValidSectors.
  std::vector<uint8_t> bytes = Pattern(12 * 2336, 9);
  for (size_t sector = 0; sector < 12; ++sector) {
    uint8_t* subheader = bytes.data() + sector * 2336;
    // The third byte is the submode: 0x20 marks Form 2 on even sectors, 0x08 marks Form 1 data on
    // odd ones. Both copies of the sub-header get the same four bytes, since ExpectValidSectors
    // rejects sectors whose copies differ.
    const uint8_t copy[4] = {0, 0, uint8_t(sector % 2 ? 0x08 : 0x20), 0};
    std::copy(copy, copy + 4, subheader);
    std::copy(copy, copy + 4, subheader + 4);
  }
  return bytes;
}

// The stream as the user gets it: a rip with a RIFF header, stripped by sectrim.
std::vector<uint8_t> Sectrim(const std::vector<uint8_t>& rip) {
  // StripSectors gets bare file names, so the scratch folder has to be the current directory while
  // it runs. The result is read into memory before the folder goes out of scope.
  TempFolder scratch;
  scratch.Write("rip.xa", rip);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(StripSectors("rip.xa", "stream.str", out, err), 0);
  std::fclose(out);
  std::fclose(err);
  return scratch.Read("stream.str");
}

// Each test gets a fresh folder with the source tree already written. A test then calls Build for
// the finished disc, or calls BuildImage itself when it needs its own settings.
class RoundTrip : public ::testing::Test {
protected:
  // The sizes cover the sector edges: 5000 bytes take three sectors of 2048, 100000 take 49, one
  // byte takes one, 2048 fill one exactly and EMPTY.DAT has no data. A\B\C gives the path table
  // three levels below the root.
  void SetUp() override {
    fixture.AddFolder("A");
    fixture.AddFolder("A\\B");
    fixture.AddFolder("A\\B\\C");
    fixture.AddFolder("MOVIE");
    fixture.AddFolder("SOUND");
    fixture.AddFile("A\\B\\C\\DEEP.DAT", Pattern(5000, 1));
    fixture.AddFile("A\\B\\MID.TXT", Pattern(3000, 2));
    fixture.AddFile("A\\ONE.BIN", Pattern(1, 3));
    fixture.AddFile("MOVIE\\INTRO.STR", Sectrim(MakeRawStream(kStreamSectors, 4)));
    fixture.AddFile("SOUND\\BGM.XA", MakeStream(7, 5));
    fixture.AddFile("SLUS_007.47", Pattern(100000, 6));
    fixture.AddFile("EMPTY.DAT", {});
    fixture.AddFile("EXACT.BIN", Pattern(2048, 7));
    const std::string config = "BOOT = cdrom:\\SLUS_007.47;1\r\n";
    fixture.AddFile("SYSTEM.CNF", std::vector<uint8_t>(config.begin(), config.end()));
    fixture.SetSystemArea(LicenceLike());
    fixture.Write();
  }

  // Runs both programs in order, because stripiso reads the disc.img that buildcd writes. The
  // checks are EXPECT, not ASSERT, since a fatal assertion cannot be used in a function that
  // returns a value.
  RawDisc Build() {
    std::ostringstream out, err;
    EXPECT_EQ(buildcd::RunBuildcd({"-e1", "-i", "-l", "-m", "-zus", "disc.cti"}, out, err), 0)
        << err.str();
    EXPECT_EQ(stripiso::RunStripiso({"s", "2352", "disc.img", ".\\disc.bin"}, out, err), 0)
        << err.str();
    return RawDisc(ReadBytes("disc.bin"));
  }

  // Fixture paths have backslashes and no leading slash, so "A\ONE.BIN" is turned into
  // "/A/ONE.BIN" before the comparison.
  const std::vector<uint8_t>& SourceOf(const std::string& discPath) const {
    for (const auto& file : fixture.files()) {
      std::string path = "/" + file.path;
      std::replace(path.begin(), path.end(), '\\', '/');
      if (path == discPath) return file.bytes;
    }
    // Static, so that the returned reference stays valid after the call. The added failure matters
    // because an empty result would otherwise pass for the source of an empty file.
    static const std::vector<uint8_t> none;
    ADD_FAILURE() << "no source for " << discPath;
    return none;
  }

  // Must stay declared before fixture, whose initializer takes a reference to it; members are
  // constructed in order of declaration and destroyed in reverse.
  TempFolder dir;
  DiscFixture fixture{dir};
};

TEST_F(RoundTrip, EveryFileReadsBackWhereTheFileListPutsIt) {
  const RawDisc disc = Build();
  for (const auto& place : fixture.ExpectedPlaces()) {
    SCOPED_TRACE(place.discPath);
    const DiscEntry* entry = disc.Find(place.discPath);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->start, place.start);
    EXPECT_EQ(entry->size, place.size);
    const std::vector<uint8_t>& source = SourceOf(place.discPath);
    const bool stream = place.discPath.find(".STR") != std::string::npos ||
                        place.discPath.find(".XA") != std::string::npos;
    if (stream) {
      // Streams are recorded with 2336 bytes per sector, sub-header included, so their sector
      // count is the size divided by 2336 and not by 2048.
      EXPECT_EQ(disc.ReadStream(entry->start, entry->size / 2336), source);
      // The mask keeps the five type bits, so besides the three that must be set it also demands
      // that the CD-DA and directory bits are clear.
      EXPECT_EQ(entry->xaAttributes & 0xF800, 0x3800) << "Form 1, Form 2 and interleaved";
      EXPECT_EQ(entry->xaFileNumber, 1);
    } else {
      EXPECT_EQ(disc.ReadFile(*entry), source);
      // 0x0800 for Form 1 plus 0x0555, read and execute permission for owner, group and world.
      // Folders below carry the same value with the directory bit 0x8000 added.
      EXPECT_EQ(entry->xaAttributes, 0x0D55);
    }
  }
  for (const char* folder : {"/A", "/A/B", "/A/B/C", "/MOVIE", "/SOUND"}) {
    SCOPED_TRACE(folder);
    const DiscEntry* entry = disc.Find(folder);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isDirectory);
    EXPECT_EQ(entry->xaAttributes, 0x8D55);
  }
  // The 5 are the folders added in SetUp; an extra or a missing record changes the total.
  EXPECT_EQ(disc.List().size(), fixture.files().size() + 5);
}

// The system area arrives as given; stream sectors whose source had no EDC keep none; every
// other sector is fully valid.
void ExpectValidSectors(const RawDisc& disc, const DiscFixture& fixture) {
  const auto& licence = fixture.systemArea();
  for (uint32_t sector = 0; sector < 12; ++sector) {
    SCOPED_TRACE(sector);
    const SectorVerdict verdict = CheckSector(disc.Sector(sector), sector);
    // Only faults of sync, address, mode and sub-header count here. A verdict about EDC or ECC is
    // let through, because LicenceLike gives these sectors invalid codes.
    EXPECT_TRUE(verdict != SectorVerdict::BadSync && verdict != SectorVerdict::BadAddress &&
                verdict != SectorVerdict::BadMode && verdict != SectorVerdict::SubheadersDiffer)
        << VerdictName(verdict);
    // The 2336 given bytes follow 12 bytes of sync and 4 of header, hence offset 16.
    EXPECT_TRUE(std::equal(licence.begin() + sector * 2336, licence.begin() + (sector + 1) * 2336,
                           disc.Sector(sector) + 16));
  }
  std::vector<bool> mayLackEdc(disc.sectors(), false);
  for (const char* path : {"/MOVIE/INTRO.STR", "/SOUND/BGM.XA"}) {
    const DiscEntry* entry = disc.Find(path);
    ASSERT_NE(entry, nullptr);
    // Marks sectors 3, 6 and 9 but not 0 or 12, which are divisible by 4 as well. The loop ends
    // with the stream's own sectors, so the padding behind them must be fully valid.
    for (uint32_t i = 0; i < entry->size / 2336; ++i)
      mayLackEdc[entry->start + i] = i % 3 == 0 && i % 4 != 0;
  }
  for (uint32_t sector = 12; sector < disc.sectors(); ++sector) {
    SCOPED_TRACE(sector);
    const SectorVerdict verdict = CheckSector(disc.Sector(sector), sector);
    // The match is exact both ways: a marked sector that gained an EDC fails just as an unmarked
    // one without it does.
    EXPECT_EQ(verdict, mayLackEdc[sector] ? SectorVerdict::Form2NoEdc : SectorVerdict::Good)
        << VerdictName(verdict);
  }
}

TEST_F(RoundTrip, EverySectorCarriesValidCodesAndTheSystemAreaStaysAsGiven) {
  const RawDisc disc = Build();
  ExpectValidSectors(disc, fixture);
  EXPECT_EQ(disc.sectors(), disc.VolumeSectors() + 150); // the post-gap
}

// Each implementation of the sector codes that this processor runs builds the same bytes, and
// every sector of its image passes the checker.
TEST_F(RoundTrip, EveryCodePathBuildsTheSameImage) {
  buildcd::ImageSettings settings;
  // tm_year counts from 1900, so this is 2021. A fixed time keeps the clock out of the image,
  // which would otherwise differ between builds.
  settings.recordedUtc.tm_year = 121;
  settings.recordedUtc.tm_mday = 3;
  settings.encoders = 2;
  const std::vector<std::string> paths = cdxa::AvailableCodePaths();
  std::vector<uint8_t> first;
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(cdxa::UseCodePath(path));
    buildcd::BuildImage("disc.cti", "paths.img", settings);
    const auto image = ReadBytes("paths.img");
    // Guards the iterator arithmetic below, which would run past the end if the image were no
    // longer than its header.
    ASSERT_GT(image.size(), cdxa::kImageDataOffset);
    ExpectValidSectors(
        RawDisc(std::vector<uint8_t>(image.begin() + cdxa::kImageDataOffset, image.end())),
        fixture);
    if (first.empty())
      first = image;
    else
      EXPECT_TRUE(image == first);
  }
  // The selected path outlasts this test, so the last one listed is what later tests in the same
  // process use.
  cdxa::UseCodePath(paths.back());
}

TEST_F(RoundTrip, RecordsEndOnTheLastSectorOfEachFileAndDirectory) {
  const RawDisc disc = Build();
  // Byte 18 is the submode: 12 bytes of sync, 4 of header, then file and channel number.
  auto submode = [&](uint32_t sector) { return disc.Sector(sector)[18]; };
  // 0x08 is data, 0x01 ends a record and 0x80 ends a file. Both volume descriptors end a record,
  // but only the terminator in sector 17 ends the file.
  EXPECT_EQ(submode(16), 0x09);
  EXPECT_EQ(submode(17), 0x89);
  const DiscEntry* big = disc.Find("/SLUS_007.47");
  ASSERT_NE(big, nullptr);
  // 100000 bytes fill 48 sectors and leave 1696 bytes for a 49th, so index 48 carries the end
  // marks.
  for (uint32_t i = 0; i < 49; ++i) EXPECT_EQ(submode(big->start + i), i == 48 ? 0x89 : 0x08) << i;
  const DiscEntry* folder = disc.Find("/A/B/C");
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(submode(folder->start), 0x89);
  // The stream's own sub-headers stand; the sectors that pad it to the file list's count are empty Form 2.
  const DiscEntry* stream = disc.Find("/MOVIE/INTRO.STR");
  ASSERT_NE(stream, nullptr);
  // Only the two end bits are compared, as the others come from the stream itself.
  EXPECT_EQ(submode(stream->start + kStreamSectors - 1) & 0x81, 0x81);
  // Space is reserved as if the bytes were packed 2048 to a sector: 40 * 2336 = 93440 bytes round
  // up to 46 sectors, so sectors 40 to 45 are padding.
  const uint32_t reserved = (stream->size + 2047) / 2048;
  for (uint32_t i = kStreamSectors; i < reserved; ++i)
    EXPECT_EQ(submode(stream->start + i), 0x20) << i;
}

TEST_F(RoundTrip, PathTablesAgreeWithTheDirectoryRecords) {
  const RawDisc disc = Build();
  const uint8_t* pvd = disc.Descriptor();
  // The descriptor holds the L table locations in little-endian and the M table locations in
  // big-endian order.
  const uint32_t lTable = Little32(pvd + 140), optionalL = Little32(pvd + 144);
  const uint32_t mTable = Big32(pvd + 148), optionalM = Big32(pvd + 152);
  EXPECT_EQ(std::vector<uint32_t>({lTable, optionalL, mTable, optionalM}),
            std::vector<uint32_t>({18, 19, 20, 21}));
  const auto table = disc.PathTable(lTable, false);
  struct Row {
    const char* name;
    const char* path;
    // The parent's position in the table, counted from 1: B has 2 for A, C has 5 for B, and the
    // root names itself.
    uint16_t parent;
  };
  // By level, then parent number, then name.
  const Row rows[] = {
      {"", "", 1},      {"A", "/A", 1},    {"MOVIE", "/MOVIE", 1}, {"SOUND", "/SOUND", 1},
      {"B", "/A/B", 2}, {"C", "/A/B/C", 5}};
  ASSERT_EQ(table.size(), std::size(rows));
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(table[i].name, rows[i].name);
    EXPECT_EQ(table[i].parent, rows[i].parent);
    // The root's extent comes from its own directory record at offset 156 of the descriptor; the
    // other folders are looked up by path.
    const uint32_t extent = i == 0 ? Little32(pvd + 156 + 2) : disc.Find(rows[i].path)->start;
    EXPECT_EQ(table[i].extent, extent);
  }
  for (uint32_t copy : {optionalL}) {
    const auto again = disc.PathTable(copy, false);
    ASSERT_EQ(again.size(), table.size());
  }
  // The M tables must decode to the same rows as the L table, differing only in byte order.
  for (uint32_t big : {mTable, optionalM}) {
    const auto m = disc.PathTable(big, true);
    ASSERT_EQ(m.size(), table.size());
    for (size_t i = 0; i < m.size(); ++i) {
      EXPECT_EQ(m[i].extent, table[i].extent);
      EXPECT_EQ(m[i].parent, table[i].parent);
      EXPECT_EQ(m[i].name, table[i].name);
    }
  }
}

TEST_F(RoundTrip, SideFilesAndCueSheetAreWritten) {
  Build();
  EXPECT_EQ(ReadText("disc.cue"),
            "FILE \"disc.bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n");
  EXPECT_NE(ReadText("QSHEET.TOC").find("TRACK 01 MODE2/2352"), std::string::npos);
  EXPECT_NE(ReadText("CDW900E.TOC").find("POINT A2"), std::string::npos);
  const auto image = ReadBytes("disc.img");
  std::string problem;
  const auto facts = cdxa::DecodeImageHeader(image.data(), image.size(), problem);
  ASSERT_TRUE(facts) << problem;
  EXPECT_EQ(facts->region, cdxa::Region::NorthAmerica);
  // Sector 0 on a block boundary, for file systems that share blocks between disc.img and disc.bin.
  EXPECT_EQ(facts->dataOffset, 4096u);
  EXPECT_EQ(image.size(), 4096 + size_t(facts->sectorCount) * 2352);
  // The header takes 64 bytes; the rest up to the first sector must be zero.
  EXPECT_TRUE(std::all_of(image.begin() + 64, image.begin() + 4096,
                          [](uint8_t byte) { return byte == 0; }));
  EXPECT_EQ(ReadBytes("disc.bin"), std::vector<uint8_t>(image.begin() + 4096, image.end()));
}

TEST_F(RoundTrip, TheImageIsTheSameForAnyNumberOfEncoders) {
  buildcd::ImageSettings settings;
  settings.recordedUtc.tm_year = 120;
  settings.recordedUtc.tm_mday = 1;
  // Enough sectors for many batches.
  fixture.AddFile("LARGE.BIN", Pattern(3 * 1024 * 1024 + 17, 8));
  // SetUp has already written the tree, so it is written again to take in LARGE.BIN, which needs
  // 1537 sectors.
  fixture.Write();
  std::vector<uint8_t> first;
  // The image from a single encoder is the reference; a batch written out of order by several
  // would show as a difference.
  for (unsigned encoders : {1u, 2u, 3u, 8u}) {
    SCOPED_TRACE(encoders);
    settings.encoders = encoders;
    buildcd::BuildImage("disc.cti", "threads.img", settings);
    const auto image = ReadBytes("threads.img");
    if (first.empty())
      first = image;
    else
      EXPECT_TRUE(image == first);
  }
}

} // namespace
} // namespace vellisk::testing
