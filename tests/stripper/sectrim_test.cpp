// End-to-end tests of sectrim: the real program runs as a child process in a fresh folder, on
// inputs the tests write there, and its streams, exit status and files are checked.
#include "tests/harness/device_files.h"
#include "tests/harness/small_disk.h"
#include "tests/harness/temp_folder.h"
#include "tests/e2e/fault_tools.h"
#include "tests/stripper/child_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace vellisk::testing {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

constexpr std::size_t kRaw = 2352;
constexpr std::size_t kKept = 2336;
constexpr char kUsageText[] =
    "\n  program <input> <output>\n\n  example: sectrim.exe infile outfile\n\n"
    "\n  Check number of arguments.\n"
    "\n  Press Enter to exit this program.\n";
// Long enough for a slow start under Wine; only a program that hangs ever reaches it.
constexpr std::chrono::seconds kPatience{60};

const fs::path& Sectrim() {
  static const fs::path program = (ThisProgramFolder() / SECTRIM_FROM_TESTS).lexically_normal();
  return program;
}

// Text streams end their lines with the system's line end; the tests compare with "\n".
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
  return lines;
}

// A patterned input whose first bytes are replaced by `signature`.
Bytes Input(std::size_t size, const char* signature, unsigned seed) {
  Bytes bytes = Pattern(size, seed);
  std::copy_n(signature, std::min(size, std::strlen(signature)), bytes.begin());
  return bytes;
}

// What the output must hold: `sectors` kept parts of 2336 bytes, the first beginning at input
// offset `first` and each next one 2352 bytes further; bytes past the input's end are zero.
Bytes KeptParts(const Bytes& input, std::size_t first, std::size_t sectors) {
  Bytes kept;
  for (std::size_t sector = 0; sector < sectors; ++sector)
    for (std::size_t i = 0; i < kKept; ++i) {
      const std::size_t at = first + sector * kRaw + i;
      kept.push_back(at < input.size() ? input[at] : 0);
    }
  return kept;
}

// Equal bytes, or where they part: a misplaced sector shows as the offset of its first byte.
::testing::AssertionResult SameBytes(const Bytes& got, const Bytes& want) {
  const auto parted = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
  if (parted.first == got.end() && parted.second == want.end())
    return ::testing::AssertionSuccess();
  const std::size_t at = std::size_t(parted.first - got.begin());
  auto failure = ::testing::AssertionFailure() << got.size() << " bytes where " << want.size()
                                               << " were due; they part at offset " << at;
  if (parted.first != got.end() && parted.second != want.end())
    failure << " (" << int(*parted.first) << " instead of " << int(*parted.second) << ")";
  return failure;
}

struct Outcome {
  std::optional<int> status; // none when the program did not end
  std::string out;
  std::string err;
};

class SectrimTest : public ::testing::Test {
protected:
  Outcome Run(const std::vector<std::string>& args, ChildInput input = ChildInput::Empty) {
    Outcome outcome;
    {
      ChildProcess child(Sectrim(), args, input, OutFile(), ErrFile());
      outcome.status = child.WaitFor(kPatience);
    }
    outcome.out = ReadText(OutFile());
    outcome.err = ReadText(ErrFile());
    return outcome;
  }

  // The program's streams are kept beside the files it works on.
  fs::path OutFile() const { return folder_.path() / "stdout.txt"; }
  fs::path ErrFile() const { return folder_.path() / "stderr.txt"; }

  TempFolder folder_;
};

// --- the argument count --------------------------------------------------------------------

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  ChildInput input;
};
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class UsageTest : public SectrimTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(UsageTest, ShowsUsageAndEndsWithStatusOneWhenInputEnds) {
  folder_.Write("in.bin", Pattern(3 * kRaw));
  const Outcome outcome = Run(GetParam().args, GetParam().input);
  ASSERT_TRUE(outcome.status) << "sectrim did not end when its standard input ended";
  EXPECT_EQ(*outcome.status, 1);
  EXPECT_EQ(outcome.out, kUsageText);
  EXPECT_EQ(outcome.err, "");
  EXPECT_FALSE(folder_.Exists("out.bin"));
  EXPECT_TRUE(SameBytes(folder_.Read("in.bin"), Pattern(3 * kRaw)));
}

const UsageCase kUsageCases[] = {
    {"NoArgumentInputClosed", {}, ChildInput::Closed},
    {"NoArgumentInputEmpty", {}, ChildInput::Empty},
    {"OneArgumentInputClosed", {"in.bin"}, ChildInput::Closed},
    {"OneArgumentInputEmpty", {"in.bin"}, ChildInput::Empty},
    {"ThreeArgumentsInputClosed", {"in.bin", "out.bin", "extra.bin"}, ChildInput::Closed},
    {"ThreeArgumentsInputEmpty", {"in.bin", "out.bin", "extra.bin"}, ChildInput::Empty},
};
INSTANTIATE_TEST_SUITE_P(Counts, UsageTest, ::testing::ValuesIn(kUsageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SectrimTest, UsageIsShownFirstThenWaitsForOneKey) {
  ChildProcess child(Sectrim(), {}, ChildInput::Pipe, OutFile(), ErrFile());
  const auto give_up = std::chrono::steady_clock::now() + kPatience;
  while (ReadText(OutFile()) != kUsageText && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(ReadText(OutFile()), kUsageText) << "the usage text must be flushed before the wait";
  EXPECT_FALSE(child.WaitFor(std::chrono::milliseconds(500))) << "ended without waiting for a key";
  child.Type("\n");
  EXPECT_EQ(child.WaitFor(kPatience), 1);
}

// --- refusals before anything is written ---------------------------------------------------

struct RefusalCase {
  const char* name;
  std::vector<std::string> args;
  const char* err;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class RefusalTest : public SectrimTest, public ::testing::WithParamInterface<RefusalCase> {};

// The input starts with "RIFF", so a header message would show if the checks came too late.
TEST_P(RefusalTest, WritesOneErrorLineAndNothingElse) {
  const Bytes input = Input(44 + 2 * kRaw, "RIFF", 3);
  folder_.Write("in.bin", input);
  fs::create_directory(folder_.path() / "folder");
  const Outcome outcome = Run(GetParam().args);
  ASSERT_TRUE(outcome.status);
  EXPECT_EQ(*outcome.status, 1);
  EXPECT_EQ(outcome.err, GetParam().err);
  EXPECT_EQ(outcome.out, "");
  EXPECT_FALSE(folder_.Exists("out.bin"));
  EXPECT_TRUE(SameBytes(folder_.Read("in.bin"), input));
}

const RefusalCase kRefusalCases[] = {
    {"MissingInput", {"missing.bin", "out.bin"}, "fopen(missing.bin,rb) failed\n"},
    {"MissingInputNamedTwice", {"missing.bin", "missing.bin"}, "fopen(missing.bin,rb) failed\n"},
    {"TwoEmptyArguments", {"", ""}, "fopen(,rb) failed\n"},
    {"InputIsAFolder", {"folder", "out.bin"}, "fopen(folder,rb) failed\n"},
    {"SameText", {"in.bin", "in.bin"}, "input filenames must differ\n"},
    {"OutputInMissingFolder",
     {"in.bin", "no-such-folder/out.bin"},
     "fopen(no-such-folder/out.bin,wb+) failed\n"},
    {"OutputIsAFolder", {"in.bin", "folder"}, "fopen(folder,wb+) failed\n"},
};
INSTANTIATE_TEST_SUITE_P(Checks, RefusalTest, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the output names the input by another text --------------------------------------------

enum class OtherName { DotPrefix, Absolute, OtherCase, HardLink, SymbolicLink };

struct SameFileCase {
  const char* name;
  OtherName kind;
};
void PrintTo(const SameFileCase& c, std::ostream* os) { *os << c.name; }

class SameFileTest : public SectrimTest, public ::testing::WithParamInterface<SameFileCase> {
protected:
  // The output name for the case, or empty when this system cannot make such a name.
  std::string MakeOtherName(OtherName kind) {
    std::error_code failed;
    switch (kind) {
    case OtherName::DotPrefix: return "./in.bin";
    case OtherName::Absolute: return (folder_.path() / "in.bin").string();
    case OtherName::OtherCase: return fs::exists(folder_.path() / "IN.BIN") ? "IN.BIN" : "";
    case OtherName::HardLink:
      fs::create_hard_link(folder_.path() / "in.bin", folder_.path() / "hard.bin");
      return "hard.bin";
    case OtherName::SymbolicLink:
      fs::create_symlink("in.bin", folder_.path() / "soft.bin", failed);
      return failed ? "" : "soft.bin";
    }
    return "";
  }
};

TEST_P(SameFileTest, IsRefusedAndTheInputKeepsItsContent) {
  const Bytes input = Input(3 * kRaw, "", 5);
  folder_.Write("in.bin", input);
  const std::string output = MakeOtherName(GetParam().kind);
  if (output.empty()) GTEST_SKIP() << "this file system gives no such second name";
  const Outcome outcome = Run({"in.bin", output});
  ASSERT_TRUE(outcome.status);
  EXPECT_EQ(*outcome.status, 1);
  EXPECT_EQ(outcome.err, "input filenames must differ\n");
  EXPECT_EQ(outcome.out, "");
  EXPECT_TRUE(SameBytes(folder_.Read("in.bin"), input));
}

const SameFileCase kSameFileCases[] = {
    {"DotPrefix", OtherName::DotPrefix},       {"AbsolutePath", OtherName::Absolute},
    {"OtherCase", OtherName::OtherCase},       {"HardLink", OtherName::HardLink},
    {"SymbolicLink", OtherName::SymbolicLink},
};
INSTANTIATE_TEST_SUITE_P(Names, SameFileTest, ::testing::ValuesIn(kSameFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- stripping -----------------------------------------------------------------------------

constexpr char kShort[] = "less than one sector of 2352: the output is empty\n";

struct StripCase {
  const char* name;
  const char* signature; // the input's first bytes
  std::size_t size;      // the input's whole size
  const char* progress;  // standard output
  std::size_t first;     // input offset of the first kept byte
  std::size_t sectors;   // kept parts in the output
  const char* err;       // what standard error says was left out or filled in
};
void PrintTo(const StripCase& c, std::ostream* os) { *os << c.name; }

class StripTest : public SectrimTest, public ::testing::WithParamInterface<StripCase> {};

TEST_P(StripTest, WritesTheKeptPartOfEverySector) {
  const StripCase& c = GetParam();
  const Bytes input = Input(c.size, c.signature, 11);
  folder_.Write("in.bin", input);
  const Outcome outcome = Run({"in.bin", "out.bin"});
  ASSERT_TRUE(outcome.status);
  EXPECT_EQ(*outcome.status, 0);
  EXPECT_EQ(outcome.out, c.progress);
  EXPECT_EQ(outcome.err, c.sectors == 0 ? std::string(c.err) + kShort : std::string(c.err));
  const Bytes output = folder_.Read("out.bin");
  EXPECT_EQ(output.size(), c.sectors * kKept);
  EXPECT_TRUE(SameBytes(output, KeptParts(input, c.first, c.sectors)));
  EXPECT_TRUE(SameBytes(folder_.Read("in.bin"), input));
}

const StripCase kStripCases[] = {
    {"ThreeSectors", "", 3 * kRaw, "done\n", 16, 3, ""},
    {"RiffHeaderThenThreeSectors", "RIFF", 44 + 3 * kRaw, "RIFF header found\ndone\n", 60, 3, ""},
    {"RifxIsNoHeader", "RIFX", 3 * kRaw, "done\n", 16, 3, ""},
    {"LowerCaseRiffIsNoHeader", "riff", 3 * kRaw, "done\n", 16, 3, ""},
    {"ShorterThanASector", "", kRaw - 1, "done\n", 16, 0, "the input holds 2351 bytes, "},
    {"EmptyInput", "", 0, "done\n", 16, 0, "the input holds 0 bytes, "},
    {"ThreeBytesOfTheSignature", "RIF", 3, "done\n", 16, 0, "the input holds 3 bytes, "},
    {"RiffHeaderInLessThanASector", "RIFF", 100, "RIFF header found\ndone\n", 60, 0,
     "the input holds 100 bytes, "},
    {"TrailingBytesIgnored", "", 2 * kRaw + 100, "done\n", 16, 2,
     "100 bytes after the last whole sector were left out\n"},
    // Larger than the program's input window, so sectors straddle its refills.
    {"SectorsAcrossWindows", "", 150 * kRaw + 7, "done\n", 16, 150,
     "7 bytes after the last whole sector were left out\n"},
    {"SectorsAcrossWindowsBehindRiffHeader", "RIFF", 44 + 150 * kRaw, "RIFF header found\ndone\n",
     60, 150, ""},
    // More than one output block of 1 MiB: a kept part runs on from one block into the next.
    {"SectorsAcrossOutputBlocks", "", 460 * kRaw, "done\n", 16, 460, ""},
    {"TrailingBytesBehindRiffHeaderIgnored", "RIFF", 44 + 2 * kRaw + 100,
     "RIFF header found\ndone\n", 60, 2, "100 bytes after the last whole sector were left out\n"},
    // The header takes 44 bytes of the counted size: the last sector lacks its final 24 bytes,
    // which the output holds as zeros.
    {"RiffHeaderLeavesLastSectorShort", "RIFF", 3 * kRaw + 20, "RIFF header found\ndone\n", 60, 3,
     "the last sector lacks its final 24 bytes (the RIFF header takes 44 bytes of the counted size); "
     "they were written as zeros\n"},
};
INSTANTIATE_TEST_SUITE_P(Inputs, StripTest, ::testing::ValuesIn(kStripCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SectrimTest, LongerEarlierOutputIsReplacedWhole) {
  const Bytes input = Input(3 * kRaw, "", 13);
  folder_.Write("in.bin", input);
  folder_.Write("out.bin", Bytes(5 * kKept, 0xEE));
  const Outcome outcome = Run({"in.bin", "out.bin"});
  ASSERT_TRUE(outcome.status);
  EXPECT_EQ(*outcome.status, 0);
  EXPECT_TRUE(SameBytes(folder_.Read("out.bin"), KeptParts(input, 16, 3)));
}

// --- what is not a regular file, and a full disk -------------------------------------------

// A FIFO without a writer holds a plain open forever, a device reads without end or swallows the
// output: each is refused as a failed open, at once, and left as it was.
TEST_F(SectrimTest, RefusesWhatIsNotARegularFile) {
  struct Case {
    std::string what, input, output, err;
    ChildInput child_input = ChildInput::Empty;
  };
  const Bytes input = Input(3 * kRaw, "", 7);
  folder_.Write("in.bin", input);
  const std::string null_device = NullDevice();
  const std::string full_device = FullDevice();
  std::vector<Case> cases = {
      {"null device as input", null_device, "out.bin", "fopen(" + null_device + ",rb) failed\n"},
      {"null device as output", "in.bin", null_device, "fopen(" + null_device + ",wb+) failed\n"},
  };
  if (!full_device.empty())
    cases.push_back({"full device as output", "in.bin", full_device,
                     "fopen(" + full_device + ",wb+) failed\n"});
  if (std::string(STANDARD_INPUT_PATH) != "")
    cases.push_back({"pipe as input", STANDARD_INPUT_PATH, "out.bin",
                     "fopen(" STANDARD_INPUT_PATH ",rb) failed\n", ChildInput::Pipe});
  if (MakeFifo(folder_.path() / "fifo").empty()) {
    cases.push_back({"FIFO as input", "fifo", "out.bin", "fopen(fifo,rb) failed\n"});
    cases.push_back({"FIFO as output", "in.bin", "fifo", "fopen(fifo,wb+) failed\n"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = Run({c.input, c.output}, c.child_input);
    ASSERT_TRUE(outcome.status) << "sectrim waited on something that is not a file";
    EXPECT_EQ(*outcome.status, 1);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(outcome.out, "");
    EXPECT_FALSE(folder_.Exists("out.bin"));
    EXPECT_TRUE(SameBytes(folder_.Read("in.bin"), input));
  }
  if (folder_.Exists("fifo")) {
    EXPECT_TRUE(fs::is_fifo(folder_.path() / "fifo"));
  }
}

// A write that fails part-way (a file-size limit stands for the full disk): no "done", status 1,
// the output named and removed, the input untouched; whether the failed write is the last one or
// one of the first with more blocks still to come.
TEST_F(SectrimTest, AFailedWriteLeavesNoOutput) {
  if (!FileSizeLimit::Missing().empty()) GTEST_SKIP() << FileSizeLimit::Missing();
  for (const int sectors : {300, 2000}) {
    SCOPED_TRACE(sectors);
    const Bytes input = Input(sectors * kRaw, "", 17);
    folder_.Write("in.bin", input);
    folder_.Write("out.bin", Bytes(kKept, 0xEE));
    Outcome outcome;
    {
      const FileSizeLimit limit(100 * 1024);
      outcome = Run({"in.bin", "out.bin"});
    }
    ASSERT_TRUE(outcome.status);
    EXPECT_EQ(*outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "writing out.bin failed (" + std::string(std::strerror(EFBIG)) +
                               "); the partial output was removed\n");
    EXPECT_FALSE(folder_.Exists("out.bin"));
    EXPECT_TRUE(SameBytes(folder_.Read("in.bin"), input));
  }
}

// A disk without room for the output: said before a sector is copied, and no output stays.
TEST_F(SectrimTest, ADiskWithoutRoomLeavesNoOutput) {
  const Bytes input = Input(200 * kRaw, "", 19);
  const auto said = OnSmallDisk(folder_.path(), 600, [&] {
    folder_.Write("in.bin", input);
    const Outcome outcome = Run({"in.bin", "out.bin"});
    return "status " + (outcome.status ? std::to_string(*outcome.status) : "none") + "\n" +
           outcome.out + outcome.err + (folder_.Exists("out.bin") ? "out.bin is left\n" : "");
  });
  if (!said) GTEST_SKIP() << "this system lets no test make a disk of its own";
  EXPECT_EQ(*said, "status 1\nwriting out.bin failed (" + std::string(std::strerror(ENOSPC)) +
                       "); the partial output was removed\n");
}

} // namespace
} // namespace vellisk::testing
