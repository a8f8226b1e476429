// What the system can hand ripcd that no image is (a FIFO, a device), a disk that fills while the
// rip is written, and memory that runs out (posix: a FIFO of the test's own, /dev/zero, a small
// tmpfs, a limit on the address space of a child process).
#include "tests/harness/small_disk.h"
#include "tests/harness/temp_folder.h"
#include "tests/tools/game_build.h"
#include "tools/ripcd/ripcd_command.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace vellisk::testing {
namespace {

namespace fs = std::filesystem;

// Each is refused at once: a FIFO without a writer would hold a plain open forever.
TEST(RipRefusesNoFile, AFifoOrADeviceAsTheImageOrInTheCueSheet) {
  TempFolder dir;
  ASSERT_EQ(::mkfifo("pipe.bin", 0600), 0);
  std::ofstream("pipe.cue", std::ios::binary)
      << "FILE \"pipe.bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n";
  const std::pair<const char*, const char*> kCases[] = {
      {"pipe.bin", "\"pipe.bin\" is not a regular file but a FIFO or a device: no disc image"},
      {"/dev/zero", "\"/dev/zero\" is not a regular file but a FIFO or a device: no disc image"},
      {"pipe.cue", "pipe.cue names pipe.bin, which is not a regular file but a FIFO or a device"},
  };
  for (const auto& [image, message] : kCases) {
    SCOPED_TRACE(image);
    std::string said;
    EXPECT_EQ(Rip(image, "out", said), 1);
    EXPECT_NE(said.find(message), std::string::npos) << said;
    EXPECT_FALSE(dir.Exists("out"));
  }
}

// The folder's files after a rip, each with its size.
std::string Listing(const fs::path& folder) {
  std::vector<std::string> lines;
  std::error_code failed;
  for (auto it = fs::recursive_directory_iterator(folder, failed);
       it != fs::recursive_directory_iterator(); ++it)
    lines.push_back(fs::relative(it->path(), folder).generic_string());
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& line : lines) text += " " + line;
  return text;
}

// A game of three files, its boot file of `bootBytes`, built in dir\orig: its disc.bin, or
// nothing when the build failed.
std::string SmallGame(TempFolder& dir, size_t bootBytes) {
  dir.Write("orig\\disc\\SYSTEM.CNF", "BOOT = cdrom:\\GAME.EXE;1\r\n");
  dir.Write("orig\\disc\\GAME.EXE", Pattern(bootBytes, 1));
  dir.Write("orig\\disc\\ALPHA\\A1.BIN", Pattern(5000, 2));
  dir.Write("orig\\LICENSE\\LICENSEJ.DAT", std::vector<uint8_t>(32768));
  const std::string failed = BuildGame(dir.path() / "orig", dir.AppPath() + "\\orig", 0);
  EXPECT_EQ(failed, "");
  return failed.empty() ? (dir.path() / "orig" / "disc.bin").string() : std::string();
}

// A disk that fills on the way, wherever: the rip names what it could not write and FOLDER, which
// it made, is gone again; no half-made LICENSE folder or staging tree stays. Sizes from one that
// takes no file to one that takes all.
TEST(RipOnAFullDisk, LeavesNothingBehindWhereverTheDiskFills) {
  TempFolder dir;
  const std::string image = SmallGame(dir, 9000);
  ASSERT_FALSE(image.empty());
  bool sawLicenceFail = false, sawWhole = false;
  for (unsigned kib : {8u, 24u, 40u, 56u, 72u, 200u}) {
    SCOPED_TRACE(kib);
    fs::create_directories(dir.path() / "small");
    const auto outcome = OnSmallDisk(dir.path() / "small", kib, [&] {
      std::ostringstream out, err;
      const int status = ripcd::RunRipcd({image, "out"}, out, err);
      return std::to_string(status) + "|" + err.str() + "|" + Listing(".");
    });
    if (!outcome) GTEST_SKIP() << "this system lets no test make a disk of its own";
    const std::string status = outcome->substr(0, 1);
    if (status == "0") {
      sawWhole = true;
      EXPECT_NE(outcome->find(" out/LICENSE/LICENSEJ.DAT out/disc out/disc/ALPHA"),
                std::string::npos)
          << *outcome;
      continue;
    }
    EXPECT_EQ(status, "1") << *outcome;
    EXPECT_TRUE(outcome->find("ripcd: cannot write ") != std::string::npos ||
                outcome->find("ripcd: cannot create ") != std::string::npos)
        << *outcome;
    sawLicenceFail = sawLicenceFail || outcome->find("LICENSEJ.DAT") != std::string::npos;
    EXPECT_EQ(outcome->substr(outcome->rfind('|')), "|") << *outcome;
  }
  EXPECT_TRUE(sawLicenceFail);
  EXPECT_TRUE(sawWhole);
}

// ripcd IMAGE FOLDER run in a process of its own on `processors` of this one's processors, its
// address space limited to `limit` bytes: "STATUS|what it said", or the signal that ended it.
std::string RipWithLittleMemory(unsigned processors, size_t limit, const std::string& image) {
  const pid_t child = ::fork();
  if (child == 0) {
    cpu_set_t set;
    CPU_ZERO(&set);
    ::sched_getaffinity(0, sizeof(set), &set);
    for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &set) && ++kept > int(processors)) CPU_CLR(cpu, &set);
    ::sched_setaffinity(0, sizeof(set), &set);
    if (!std::freopen("said.txt", "w", stderr) || !std::freopen("/dev/null", "w", stdout))
      ::_exit(120);
    rlimit rlimit{};
    ::getrlimit(RLIMIT_AS, &rlimit);
    rlimit.rlim_cur = limit;
    ::setrlimit(RLIMIT_AS, &rlimit);
    ::execl(VELLISK_RIPCD_PROGRAM, "ripcd", image.c_str(), "out", static_cast<char*>(nullptr));
    ::_exit(121);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
  std::ifstream said("said.txt");
  const std::string text((std::istreambuf_iterator<char>(said)), {});
  fs::remove("said.txt");
  return std::to_string(WEXITSTATUS(status)) + "|" + text;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Memory that runs out wherever the rip is: ripcd names what needed it (or the thread it could
// not start) with status 1 and leaves no FOLDER; with enough it rips. No limit ends it with a
// signal, as an allocation failure that escaped a thread would.
TEST(RipOutOfMemory, NamesWhatNeededTheMemoryAndLeavesNothing) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer's shadow needs the address space";
  TempFolder dir;
  const std::string image = SmallGame(dir, 3000000);
  ASSERT_FALSE(image.empty());
  const std::string untouched = Listing(".");
  // On one processor (no helpers for the audit) and on two (one), from the least that lets the
  // program start (it says what it ran out of, or its libraries could not be loaded) up a MiB at a
  // time until the rip is made: the threads' stacks, the buffers and the tables fail one after
  // the other.
  bool sawMemory = false;
  for (unsigned processors : {1u, 2u}) {
    bool started = false, made = false;
    for (size_t mib = 4; mib <= 1024 && !made; ++mib) {
      SCOPED_TRACE(std::to_string(processors) + " processors, " + std::to_string(mib) + " MiB");
      const std::string outcome = RipWithLittleMemory(processors, mib << 20, image);
      started = started || outcome.substr(0, 9) == "1|ripcd: " || outcome.substr(0, 2) == "0|";
      if (!started) continue; // too little to load the program and its libraries
      ASSERT_EQ(outcome.find("ended by signal"), std::string::npos) << outcome;
      made = outcome.substr(0, 2) == "0|";
      if (made) {
        fs::remove_all("out");
        break;
      }
      ASSERT_EQ(outcome.substr(0, 9), "1|ripcd: ") << outcome;
      EXPECT_EQ(std::count(outcome.begin(), outcome.end(), '\n'), 1) << outcome;
      EXPECT_EQ(Listing("."), untouched) << outcome;
      sawMemory = sawMemory || outcome.find("ripcd: not enough memory ") != std::string::npos;
    }
    EXPECT_TRUE(made);
  }
  EXPECT_TRUE(sawMemory);
}

} // namespace
} // namespace vellisk::testing
