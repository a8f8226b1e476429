// A game built by Vellisk, ripped by ripcd and built again in the ripped folder, each time with
// "vellisk AREA NA BASE 22 HOL .\filelist.txt BUILD" and the real disc tools: every file of the
// rebuilt image has the original's sector, length and sectors, and so has the system area and
// the executable with its table.
#include "tests/e2e/batch_run.h"
#include "tests/harness/temp_folder.h"
#include "tests/tools/disc_reader.h"
#include "tests/tools/same_volume.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace vellisk::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBuild = "AREA NA BASE 22 HOL .\\filelist.txt BUILD";

std::vector<uint8_t> Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class RipcdE2E : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string missing = MissingPrerequisite();
    if (!missing.empty()) GTEST_SKIP() << missing;
    bin_ = TestProgramFolder().parent_path() / "bin";
    suffix_ = fs::exists(bin_ / "vellisk.exe") ? ".exe" : "";
  }

  // The program folder of a build: vellisk, the tools in utility\, the shipped disc.cti.
  void Equip(const fs::path& folder) {
    fs::create_directories(folder / "utility");
    fs::copy_file(bin_ / ("vellisk" + suffix_), folder / ("vellisk" + suffix_));
    for (const char* tool : {"buildcd", "stripiso", "sectrim"})
      fs::copy_file(bin_ / (tool + suffix_), folder / "utility" / (tool + suffix_));
    fs::copy_file(VELLISK_DISC_CTI, folder / "disc.cti");
  }

  // Batch mode in the folder, then its script to the end.
  void Build(const fs::path& folder) {
    const ProgramRun run = RunProgram(folder / ("vellisk" + suffix_), kBuild, folder);
    ASSERT_TRUE(run.finished);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while ((fs::exists(folder / "disc.bat") || !fs::exists(folder / "disc.bin")) &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(folder / "disc.bin")) << "the build made no disc.bin";
    ASSERT_FALSE(fs::exists(folder / "disc.bat"));
  }

  // A game of a few files built by Vellisk in orig: orig\disc.cue and orig\disc.bin.
  void MakeOriginal() {
    dir.Write("orig\\disc\\SYSTEM.CNF", "BOOT = cdrom:\\SLUS_007.47;1\r\n");
    dir.Write("orig\\disc\\SLUS_007.47", Pattern(600000, 1));
    dir.Write("orig\\disc\\ZETA\\Z1.BIN", Pattern(5000, 2));
    dir.Write("orig\\disc\\ALPHA\\A1.BIN", Pattern(3000, 3));
    dir.Write("orig\\disc\\ALPHA\\A2.DAT", Pattern(40000, 4));
    dir.Write("orig\\LICENSE\\LICENSEA.DAT", Pattern(12 * 2336, 5));
    dir.Write("orig\\filelist.txt",
              "HOL SLUS00747\r\nSADR 22\r\nDIR 6\r\nDIR 5\r\nDIR 3\r\n"
              "FILE .\\disc\\ZETA\\Z1.BIN\r\nDIR 64\r\nFILE .\\disc\\ALPHA\\A2.DAT\r\n"
              "FILE .\\disc\\ALPHA\\A1.BIN\r\nEXE .\\disc\\SLUS_007.47\r\n");
    Equip(dir.path() / "orig");
    Build(dir.path() / "orig");
  }

  TempFolder dir;
  fs::path bin_;
  std::string suffix_;
};

TEST_F(RipcdE2E, ARippedGameBuildsAgainIntoTheSameSectors) {
  MakeOriginal();

  // ripcd adds the programs of the build it lies beside: the rip builds as it stands.
  const ProgramRun rip = RunProgram(bin_ / ("ripcd" + suffix_), "orig\\disc.cue rip", dir.path());
  ASSERT_TRUE(rip.finished);
  ASSERT_EQ(rip.exitCode, 0);
  ASSERT_TRUE(fs::exists(dir.path() / "rip" / "filelist.txt"));
  for (const std::string& piece :
       {"vellisk" + suffix_, "utility/buildcd" + suffix_, "utility/stripiso" + suffix_,
        "utility/sectrim" + suffix_, std::string("disc.cti")}) {
    SCOPED_TRACE(piece);
    const fs::path placed = dir.path() / "rip" / piece;
    ASSERT_TRUE(fs::is_regular_file(placed));
    const fs::path built = piece == "disc.cti" ? fs::path(VELLISK_DISC_CTI)
                                               : bin_ / piece.substr(piece.rfind('/') + 1);
    EXPECT_EQ(Bytes(placed), Bytes(built));
  }
  Build(dir.path() / "rip");

  const RawDisc original(Bytes(dir.path() / "orig" / "disc.bin"));
  const RawDisc rebuilt(Bytes(dir.path() / "rip" / "disc.bin"));
  ASSERT_EQ(original.List().size(), 7u);
  ExpectSameVolume(original, rebuilt);
  // The table names Z1.BIN first, at the sector the image gives it.
  const auto executable = rebuilt.ReadFile(*rebuilt.Find("/SLUS_007.47"));
  EXPECT_EQ(Little32(&executable[0x87654]), 5000u);
  EXPECT_EQ(Little32(&executable[0x87654 + 4]) & 0xFFFFFF, rebuilt.Find("/ZETA/Z1.BIN")->start);
}

// After the rebuild, PATCH writes the patches of the new disc.bin against the image ripcd took
// apart: each gives the rebuilt disc when applied to the original (by patchcd apply in both
// builds, by Debian's xdelta3 in the native one), the PPF only where the size was kept; an
// original changed since the rip is said and no patch is left.
TEST_F(RipcdE2E, PatchWritesThePatchesOfTheRebuildAgainstTheRippedImage) {
  MakeOriginal();
  const fs::path rip = dir.path() / "rip";
  const ProgramRun ripped = RunProgram(bin_ / ("ripcd" + suffix_), "orig\\disc.cue rip", dir.path());
  ASSERT_TRUE(ripped.finished);
  ASSERT_EQ(ripped.exitCode, 0);
  ASSERT_TRUE(fs::is_regular_file(rip / "original.txt"));
  ASSERT_TRUE(fs::is_regular_file(rip / "utility" / ("patchcd" + suffix_)));
  const std::string patch = std::string(kBuild) + " WAIT PATCH";

  // Applies the patch in `rip` to the original and compares the outcome with rip\disc.bin.
  const auto appliesToTheOriginal = [&](const char* name) {
    SCOPED_TRACE(name);
    fs::remove(dir.path() / "applied.bin");
    const ProgramRun applied =
        RunProgram(bin_ / ("patchcd" + suffix_),
                   std::string("apply orig\\disc.bin rip\\") + name + " applied.bin", dir.path());
    ASSERT_TRUE(applied.finished);
    EXPECT_EQ(applied.exitCode, 0);
    EXPECT_TRUE(Bytes(dir.path() / "applied.bin") == Bytes(rip / "disc.bin"));
  };
  const auto xdelta3Applies = [&] {
    if (!suffix_.empty() || std::system("xdelta3 -V >/dev/null 2>&1") != 0) return;
    const std::string command = "xdelta3 -d -f -s '" + (dir.path() / "orig" / "disc.bin").string() +
                                "' '" + (rip / "disc.xdelta").string() + "' '" +
                                (dir.path() / "xdelta3.bin").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(Bytes(dir.path() / "xdelta3.bin") == Bytes(rip / "disc.bin"));
  };

  {
    SCOPED_TRACE("unchanged");
    const ProgramRun run = RunProgram(rip / ("vellisk" + suffix_), patch, rip);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    for (const Box& box : run.boxes) EXPECT_EQ(box.caption, "") << box.text; // the start time
    ASSERT_TRUE(fs::is_regular_file(rip / "disc.xdelta"));
    ASSERT_TRUE(fs::is_regular_file(rip / "disc.ppf"));
    appliesToTheOriginal("disc.xdelta");
    appliesToTheOriginal("disc.ppf");
    xdelta3Applies();
  }
  {
    SCOPED_TRACE("a file grown");
    dir.Write("rip\\disc\\ALPHA\\A2.DAT", Pattern(52000, 4));
    const ProgramRun run = RunProgram(rip / ("vellisk" + suffix_), patch, rip);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_NE(fs::file_size(rip / "disc.bin"), fs::file_size(dir.path() / "orig" / "disc.bin"));
    EXPECT_FALSE(fs::exists(rip / "disc.ppf")) << "the earlier PPF patch no longer fits";
    appliesToTheOriginal("disc.xdelta");
    xdelta3Applies();
  }
  {
    SCOPED_TRACE("the original changed since the rip");
    std::vector<uint8_t> changed = Bytes(dir.path() / "orig" / "disc.bin");
    changed[100000] ^= 1;
    dir.Write("orig\\disc.bin", std::string(changed.begin(), changed.end()));
    const ProgramRun run = RunProgram(rip / ("vellisk" + suffix_), patch, rip);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.boxes.size(), 2u);
    EXPECT_EQ(run.boxes[1].text.rfind("PATCH made no new disc.xdelta in ", 0), 0u) << run.boxes[1].text;
    EXPECT_FALSE(fs::exists(rip / "disc.xdelta"));
    const std::vector<uint8_t> log = Bytes(rip / "patch.log");
    EXPECT_NE(std::string(log.begin(), log.end()).find("changed since it was ripped: its SHA-1 is "),
              std::string::npos);
  }
}

} // namespace
} // namespace vellisk::testing
