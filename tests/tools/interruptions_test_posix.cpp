// What a full disk and a signal leave behind (posix: a file size limit and SIGTERM).
#include "tests/harness/interrupted_run.h"
#include "tests/harness/small_disk.h"
#include "tests/harness/temp_folder.h"
#include "tests/tools/disc_fixture.h"
#include "tools/buildcd/buildcd_command.h"
#include "tools/cdxa/sector_codes.h"
#include "tools/stripiso/stripiso_command.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>

namespace vellisk {
namespace {

using testing::DiscFixture;
using testing::OnSmallDisk;
using testing::Pattern;
using testing::TempFolder;

int Buildcd(std::ostream& out, std::ostream& err) {
  return buildcd::RunBuildcd({"-e1", "-i", "-l", "-m", "-zjp", "disc.cti"}, out, err);
}

// A tree of one 300,000-byte file with its descriptions: an image of about 740 KiB.
void WriteSmallDisc(const TempFolder& dir) {
  DiscFixture fixture{dir};
  fixture.AddFile("DATA.BIN", Pattern(300000));
  fixture.Write();
}

// Files may grow to `bytes` while it lives; writing past that fails (SIGXFSZ ignored).
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limited = previous_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    ::signal(SIGXFSZ, previousHandler_);
  }

private:
  rlimit previous_{};
  sighandler_t previousHandler_;
};

TEST(FullDisk, StripisoThatCannotWriteTheBinaryLeavesTheEarlierPair) {
  TempFolder dir;
  WriteSmallDisc(dir);
  std::ostringstream out, err;
  ASSERT_EQ(Buildcd(out, err), 0) << err.str();
  dir.Write("out.bin", "the binary of an earlier run");
  dir.Write("out.cue", "the cue sheet of an earlier run");
  {
    FileSizeLimit limit(100000);
    err.str("");
    EXPECT_EQ(stripiso::RunStripiso({"s", "2352", "disc.img", "out.bin"}, out, err), 1);
  }
  EXPECT_EQ(err.str(), "stripiso: cannot write out.bin\n");
  EXPECT_EQ(testing::ReadText("out.bin"), "the binary of an earlier run");
  EXPECT_EQ(testing::ReadText("out.cue"), "the cue sheet of an earlier run");
  EXPECT_FALSE(dir.Exists("out.bin.part"));
  EXPECT_FALSE(dir.Exists("out.cue.part"));
}

TEST(FullDisk, BuildcdThatCannotWriteTheImageLeavesNone) {
  TempFolder dir;
  WriteSmallDisc(dir);
  dir.Write("disc.img", "an image of an earlier build");
  std::ostringstream out, err;
  {
    FileSizeLimit limit(100000);
    EXPECT_EQ(Buildcd(out, err), 1);
  }
  EXPECT_EQ(err.str(), "buildcd: cannot write disc.img.part\n");
  for (const char* name : {"disc.img", "disc.img.part", "QSHEET.TOC", "QSHEET.TOC.part"})
    EXPECT_FALSE(dir.Exists(name)) << name;
}

// What a tool said, its status and which of `names` are left.
std::string Outcome(int status, const std::ostringstream& err,
                    std::initializer_list<const char*> names) {
  std::string outcome = "status " + std::to_string(status) + "\n" + err.str() + "left:";
  for (const char* name : names)
    if (::access(name, F_OK) == 0) outcome += std::string(" ") + name;
  return outcome;
}

// A disk that cannot take the image is found before a sector is encoded: the message says how
// much room was wanted, and no image, partial or earlier, stays.
TEST(SmallDisk, BuildcdSaysTheImageHasNoRoomAndLeavesNone) {
  TempFolder dir;
  const auto outcome = OnSmallDisk(dir.path(), 512, [&] {
    WriteSmallDisc(dir);
    dir.Write("disc.img", "an image of an earlier build");
    std::ostringstream out, err;
    const int status = Buildcd(out, err);
    return Outcome(status, err, {"disc.img", "disc.img.part", "QSHEET.TOC", "CDW900E.TOC"});
  });
  if (!outcome) GTEST_SKIP() << "this system lets no test make a disk of its own";
  EXPECT_EQ(*outcome, "status 1\nbuildcd: cannot write disc.img.part: no room on the disk for its "
                      "756736 bytes\nleft:");
}

TEST(SmallDisk, StripisoSaysTheBinaryHasNoRoomAndKeepsTheEarlierPair) {
  TempFolder dir;
  const auto outcome = OnSmallDisk(dir.path(), 1400, [&] {
    WriteSmallDisc(dir);
    std::ostringstream out, err;
    if (Buildcd(out, err) != 0) return "buildcd: " + err.str();
    dir.Write("out.bin", "the binary of an earlier run");
    const int status = stripiso::RunStripiso({"s", "2352", "disc.img", "out.bin"}, out, err);
    return Outcome(status, err, {"out.bin.part", "out.cue.part"}) + "\n" +
           testing::ReadText("out.bin");
  });
  if (!outcome) GTEST_SKIP() << "this system lets no test make a disk of its own";
  EXPECT_EQ(*outcome, "status 1\nstripiso: cannot write out.bin: no room on the disk for its "
                      "752640 bytes\nleft:\nthe binary of an earlier run");
}

// SIGTERM while the image is being written: the partial image goes with the process.
TEST(Interruption, ABuildEndedBySigtermLeavesNoPartialImage) {
  TempFolder dir;
  DiscFixture fixture{dir};
  fixture.AddFile("LARGE.BIN", Pattern(size_t(96) << 20));
  fixture.Write();
  dir.Write("disc.img", "an image of an earlier build");
  // The slowest codes, so the build lasts long enough to be interrupted.
  const testing::InterruptedRun run = testing::RunAndInterrupt(
      [] {
        cdxa::UseCodePath("portable");
        std::ostringstream out, err;
        return Buildcd(out, err);
      },
      [&] {
        std::error_code missing;
        const auto size = std::filesystem::file_size(dir.path() / "disc.img.part", missing);
        return !missing && size > (1u << 20);
      });
  ASSERT_TRUE(run.started) << "the image was never seen being written";
  ASSERT_TRUE(WIFSIGNALED(run.status))
      << "the build ended before it was interrupted, status " << run.status;
  EXPECT_EQ(WTERMSIG(run.status), SIGTERM);
  for (const char* name : {"disc.img", "disc.img.part", "QSHEET.TOC", "CDW900E.TOC"})
    EXPECT_FALSE(dir.Exists(name)) << name;
}

} // namespace
} // namespace vellisk
