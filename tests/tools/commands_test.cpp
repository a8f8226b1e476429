// The two command lines: what they accept, what they refuse, and what a failure leaves behind.
#include "tests/e2e/fault_tools.h"
#include "tests/harness/device_files.h"
#include "tests/harness/temp_folder.h"
#include "tests/tools/disc_fixture.h"
#include "tools/buildcd/buildcd_command.h"
#include "tools/stripiso/stripiso_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>

namespace vellisk {
namespace {

using testing::DiscFixture;
using testing::Pattern;
using testing::TempFolder;

using Arguments = std::vector<std::string>;

// Passes the options in the one order that RunBuildcd accepts, so that a test varies only the
// region. The description and the outputs have relative names and belong to the current folder.
int Buildcd(const char* region, std::ostream& out, std::ostream& err) {
  return buildcd::RunBuildcd({"-e1", "-i", "-l", "-m", region, "disc.cti"}, out, err);
}

// Log lines end as the system's text files do; the test compares them with "\n".
std::string LogText() {
  std::string text = testing::ReadText("disc.log");
  // Each pass erases one "\r" that stands before a "\n" and searches again, until none is left.
  // Text that already has plain line ends comes back unchanged.
  for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

// A tree of one file of `size` bytes, written with its disc.ctl and disc.cti.
class OneFileDisc : public ::testing::Test {
protected:
  // The fixture is filled here and nowhere else, so a test calls this first and only then
  // overwrites disc.ctl or disc.cti with a changed text.
  void Write(size_t size) {
    fixture.AddFile("DATA.BIN", Pattern(size));
    fixture.Write();
  }
  TempFolder dir;
  // Built from `dir`, so it has to stay declared after it: members are constructed in the order of
  // their declaration.
  DiscFixture fixture{dir};
};

TEST(BuildcdCommand, RefusesEveryOtherCommandLineWithItsUsage) {
  // In turn: nothing, no options, no region, an unknown region, two options swapped, an argument
  // too many, a second region where the description belongs, and an option in the wrong case. The
  // seventh has the right number of arguments, so counting them is not enough.
  const Arguments cases[] = {
      {},
      {"disc.cti"},
      {"-e1", "-i", "-l", "-m", "disc.cti"},
      {"-e1", "-i", "-l", "-m", "-zfr", "disc.cti"},
      {"-i", "-e1", "-l", "-m", "-zjp", "disc.cti"},
      {"-e1", "-i", "-l", "-m", "-zjp", "disc.cti", "extra"},
      {"-e1", "-i", "-l", "-m", "-zjp", "-zus"},
      {"-E1", "-i", "-l", "-m", "-zjp", "disc.cti"},
  };
  TempFolder dir;
  for (const auto& arguments : cases) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    std::ostringstream out, err;
    EXPECT_EQ(buildcd::RunBuildcd(arguments, out, err), 1);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // output begins with the usage. The usage is expected on `out`, not on `err`.
    EXPECT_EQ(out.str().rfind("usage: buildcd -e1 -i -l -m -zjp|-zus|-zeu DESCRIPTION\n", 0), 0u);
    EXPECT_FALSE(dir.Exists("disc.img"));
  }
}

TEST_F(OneFileDisc, AFaultInTheDescriptionLeavesNoImageNotEvenAnOldOne) {
  Write(10);
  std::string control = fixture.ControlText();
  // The 16 characters replaced are three tabs and "File DATA.BIN". The keyword alone becomes
  // wrong; the file it names still exists, so the refusal can come only from reading the
  // description.
  control.replace(control.find("\t\t\tFile DATA.BIN"), 16, "\t\t\tFiles DATA.BIN");
  dir.Write("disc.ctl", control);
  dir.Write("disc.img", "an image of an earlier build");
  std::ostringstream out, err;
  EXPECT_EQ(Buildcd("-zjp", out, err), 1);
  EXPECT_EQ(err.str().rfind("buildcd: disc.ctl:", 0), 0u) << err.str();
  EXPECT_NE(err.str().find("unknown keyword \"Files\" in the Hierarchy"), std::string::npos)
      << err.str();
  EXPECT_FALSE(dir.Exists("disc.img"));
  EXPECT_FALSE(dir.Exists("QSHEET.TOC"));
}

// A source or system area that is no regular file, and a track too long for the addresses, are
// refused before anything is written, at once, with the line that names them.
TEST_F(OneFileDisc, WhatCannotStandOnADiscIsRefusedWithItsLine) {
  // The change is kept as a function because it must run inside the loop, after the tree has been
  // put back in order for its case.
  struct Case {
    const char* what;
    std::function<void()> change;
    std::string message;
  };
  const std::string source = dir.AppPath() + "\\disc\\DATA.BIN";
  const std::string device = testing::NullDevice();
  const std::string shipped = testing::DefaultDescriptionText();
  const size_t trackLine =
      size_t(std::count(shipped.begin(), shipped.begin() + shipped.find("Track XA"), '\n')) + 1;
  auto replaceInControl = [&](const std::string& from, const std::string& to) {
    // Starts from the fixture's own text each time, not from the file on disk, so changes of
    // earlier cases do not add up.
    std::string control = fixture.ControlText();
    control.replace(control.find(from), from.size(), to);
    dir.Write("disc.ctl", control);
  };
  std::vector<Case> cases = {
      {"a folder as Source",
       [&] {
         std::filesystem::remove(dir.path() / "disc" / "DATA.BIN");
         std::filesystem::create_directory(dir.path() / "disc" / "DATA.BIN");
       },
       "\"" + source + "\" is a folder, not a file"},
      {"a device as SystemArea", [&] { replaceInControl(".\\LICENSE\\LICENSEJ.DAT", device); },
       "disc.ctl:3: \"" + device + "\" is not a regular file but a FIFO or a device"},
      {"a track past the last address",
       [&] {
         std::string cti = testing::DefaultDescriptionText();
         // The one-file disc has 174 sectors, and 449527 empty ones make 449701. Disc time starts
         // 150 sectors earlier, so the lead-out stands at 449851, which is 99:58:01. Another 150
         // sectors end at 450001, or 100:00:01, two past the last address 99:59:74 (449999).
         cti.replace(cti.find("\t\tPostGap 150"), 14, "\t\tEmpty 449527\r\n\t\tPostGap 150");
         dir.Write("disc.cti", cti);
       },
       "disc.cti:" + std::to_string(trackLine) +
           ": the track of 449701 sectors puts the lead-out at 99:58:01 and its end at 100:00:01, past 99:59:74"},
  };
  // The case joins the list only if a trial FIFO can be made here; elsewhere the other cases still
  // run. Opening a FIFO for reading normally waits for a writer, so a build that did not check the
  // file type first could hang on this source.
  if (testing::MakeFifo(dir.path() / "fifo").empty())
    cases.push_back({"a FIFO as Source",
                     [&] {
                       std::filesystem::remove(dir.path() / "disc" / "DATA.BIN");
                       testing::MakeFifo(dir.path() / "disc" / "DATA.BIN");
                     },
                     "\"" + source + "\" is not a regular file but a FIFO or a device"});
  Write(10);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An earlier case may have left a folder or a FIFO under this name. It has to go before the
    // fixture can write the regular file again, along with the unchanged descriptions.
    std::filesystem::remove_all(dir.path() / "disc" / "DATA.BIN");
    fixture.Write();
    c.change();
    // Planted so that its absence after the run shows that a refused build also removes an old
    // image.
    dir.Write("disc.img", "an image of an earlier build");
    std::ostringstream out, err;
    EXPECT_EQ(Buildcd("-zjp", out, err), 1);
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    EXPECT_EQ(err.str().rfind("buildcd: ", 0), 0u) << err.str();
    EXPECT_FALSE(dir.Exists("disc.img"));
    // The log has to hold this run's messages and no others, normal output first and errors after
    // it, although the cases before it wrote to the same file.
    EXPECT_EQ(LogText(), out.str() + err.str());
  }
}

TEST_F(OneFileDisc, BuildcdSaysWhatItWrote) {
  Write(10);
  std::ostringstream out, err;
  ASSERT_EQ(Buildcd("-zeu", out, err), 0) << err.str();
  // Of the 174 sectors 24 are the volume; the other 150 are the postgap of the shipped
  // description.
  EXPECT_NE(
      out.str().find(
          "buildcd: wrote disc.img (174 sectors of 2352 bytes, 24 of them the volume, region -zeu), "
          "QSHEET.TOC and CDW900E.TOC\n"),
      std::string::npos)
      << out.str();
  EXPECT_TRUE(err.str().empty());
}

// The script runs hidden: what both tools say stands in disc.log as well, each build starting it
// anew, and a control byte of the description is shown escaped in both.
TEST_F(OneFileDisc, TheMessagesOfABuildStandInDiscLog) {
  Write(10);
  dir.Write("disc.log", "the log of an earlier build\n");
  std::ostringstream out, err, stripOut, stripErr;
  ASSERT_EQ(Buildcd("-zus", out, err), 0) << err.str();
  ASSERT_EQ(stripiso::RunStripiso({"s", "2352", "disc.img", "disc.bin"}, stripOut, stripErr), 0)
      << stripErr.str();
  // Equality shows three things at once: the earlier log is gone, stripiso appended to the log
  // that buildcd began, and neither tool wrote a line that it did not also print.
  EXPECT_EQ(LogText(), out.str() + stripOut.str());
  EXPECT_NE(LogText().find("stripiso: wrote disc.bin"), std::string::npos);

  std::string control = fixture.ControlText();
  // The text has a zero byte in its middle, so the string below is made with an explicit length;
  // made from the pointer alone it would end after "Fi". The 1 taken off is the literal's closing
  // zero.
  const char withControlBytes[] = "\t\t\tFi\0\x1b[2Jle DATA.BIN";
  control.replace(control.find("\t\t\tFile DATA.BIN"), 16,
                  std::string(withControlBytes, sizeof withControlBytes - 1));
  dir.Write("disc.ctl", control);
  std::ostringstream failedOut, failedErr;
  EXPECT_EQ(Buildcd("-zus", failedOut, failedErr), 1);
  EXPECT_NE(failedErr.str().find("unknown keyword \"Fi\\x00\\x1B[2Jle\" in the Hierarchy\n"),
            std::string::npos)
      << failedErr.str();
  // The failed build began the log again: nothing of the successful build above is left in it.
  EXPECT_EQ(LogText(), failedOut.str() + failedErr.str());
}

// A second build puts its three outputs in the place of the first's, and stripiso its pair.
TEST_F(OneFileDisc, ASecondRunReplacesTheOutputsOfTheFirst) {
  Write(10);
  std::ostringstream out, err;
  // The regions differ so that the checks after the loop can tell the second build's outputs from
  // the first's.
  for (const char* region : {"-zjp", "-zeu"}) {
    SCOPED_TRACE(region);
    ASSERT_EQ(Buildcd(region, out, err), 0) << err.str();
    ASSERT_EQ(stripiso::RunStripiso({"s", "2352", "disc.img", "disc.bin"}, out, err), 0)
        << err.str();
  }
  EXPECT_NE(testing::ReadText("QSHEET.TOC").find("REGION -zeu"), std::string::npos);
  EXPECT_EQ(testing::ReadBytes("disc.img")[40], 2); // the region in the header: Europe
  EXPECT_EQ(testing::ReadBytes("disc.bin").size(), 174u * 2352);
  // The names under which the outputs are made before they take their final ones; none may be left
  // after a successful run.
  for (const char* name :
       {"disc.img.part", "QSHEET.TOC.part", "CDW900E.TOC.part", "disc.bin.part", "disc.cue.part"})
    EXPECT_FALSE(dir.Exists(name)) << name;
}

TEST(StripisoCommand, RefusesEveryOtherCommandLineWithItsUsage) {
  // Besides wrong counts of arguments: an upper-case command, a sector size other than 2352, and
  // an image name that is there but empty.
  const Arguments cases[] = {
      {},
      {"s", "2352", "disc.img"},
      {"s", "2352", "disc.img", "disc.bin", "more"},
      {"S", "2352", "disc.img", "disc.bin"},
      {"s", "2048", "disc.img", "disc.bin"},
      {"s", "2352", "", "disc.bin"},
  };
  TempFolder dir;
  for (const auto& arguments : cases) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    std::ostringstream out, err;
    EXPECT_EQ(stripiso::RunStripiso(arguments, out, err), 1);
    EXPECT_EQ(out.str().rfind("usage: stripiso s 2352 IMAGE OUTPUT\n", 0), 0u);
  }
}

TEST_F(OneFileDisc, StripisoLeavesNoOutputForAnImageItCannotUse) {
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
    std::string message;
  };
  Write(10);
  std::ostringstream ignored;
  ASSERT_EQ(Buildcd("-zjp", ignored, ignored), 0);
  // Every faulty image but the first case's is a copy of this real one with a single thing
  // changed, so each message can be traced to that change.
  auto whole = testing::ReadBytes("disc.img");
  auto cut = whole;
  cut.resize(cut.size() - 2352);
  auto otherSize = whole;
  otherSize[17] = 0x08; // sector size 2352 (0x0930) -> 2096
  auto longer = whole;
  // One sector too many: a 4096-byte header and 175 sectors of 2352 bytes make the 415696 bytes of
  // the message.
  longer.resize(longer.size() + 2352);
  auto noSectors = whole;
  // The header's sector count takes these four bytes.
  std::fill(noSectors.begin() + 20, noSectors.begin() + 24, 0);
  auto injected = whole; // a catalog that would add a line to the cue sheet
  const std::string line = "1\r\nFILE \"x\" ";
  // The catalog number starts at byte 44 and goes into the cue sheet's CATALOG line, where the
  // line end in this text would begin a second FILE line.
  std::copy(line.begin(), line.end(), injected.begin() + 44);
  auto partDigits = whole;
  std::copy_n("0123456789", 10, partDigits.begin() + 44);
  const Case cases[] = {
      {"not an image", Pattern(5000), "stripiso: in.img: not an image of buildcd\n"},
      {"cut short", cut, "stripiso: in.img ends after fewer than its 174 sectors\n"},
      {"a sector more", longer,
       "stripiso: in.img holds 415696 bytes, more than its header and 174 sectors\n"},
      {"no sectors", noSectors, "stripiso: in.img: the header counts no sectors\n"},
      {"catalog of other bytes", injected,
       "stripiso: in.img: the catalog number in the header is not 13 digits\n"},
      {"catalog of 10 digits", partDigits,
       "stripiso: in.img: the catalog number in the header is not 13 digits\n"},
      {"other sectors", otherSize, "stripiso: in.img: sectors are not 2352 bytes\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("in.img", c.image);
    std::ostringstream out, err;
    EXPECT_EQ(stripiso::RunStripiso({"s", "2352", "in.img", "out.bin"}, out, err), 1);
    // Compared whole: with no earlier out.bin or out.cue there is nothing to remove, so the
    // message must not speak of a removal.
    EXPECT_EQ(err.str(), c.message);
    EXPECT_FALSE(dir.Exists("out.bin"));
    EXPECT_FALSE(dir.Exists("out.bin.part"));
    EXPECT_FALSE(dir.Exists("out.cue"));
  }
  std::ostringstream out, err;
  EXPECT_EQ(stripiso::RunStripiso({"s", "2352", "missing.img", "out.bin"}, out, err), 1);
  EXPECT_EQ(err.str(), "stripiso: cannot open missing.img\n");
}

TEST(StripisoCommand, TheCueSheetStandsBesideTheOutput) {
  struct Case {
    const char* output;
    const char* cue;
  };
  const Case cases[] = {{".\\disc.bin", ".\\disc.cue"},
                        {"./disc.bin", "./disc.cue"},
                        {"disc", "disc.cue"},
                        {"some.dir/disc", "some.dir/disc.cue"},
                        {"C:\\PS\\image.raw", "C:\\PS\\image.cue"}};
  // Only an extension in the last part of the path is replaced, whichever slash divides it: the
  // dot in "some.dir/disc" belongs to the folder, so ".cue" is added.
  for (const auto& c : cases) EXPECT_EQ(stripiso::CuePathFor(c.output), c.cue) << c.output;
  cdxa::ImageFacts facts;
  facts.catalog = "4006381333931";
  EXPECT_EQ(
      stripiso::CueSheetText(facts, "disc.bin"),
      "CATALOG 4006381333931\r\nFILE \"disc.bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n");
}

// Output naming the input itself: the copy is made whole before the input is replaced.
TEST_F(OneFileDisc, StripisoWritesAnOutputThatIsTheInputWhole) {
  Write(70000);
  std::ostringstream out, err;
  ASSERT_EQ(Buildcd("-zjp", out, err), 0);
  // Read before the run, which replaces this very file. The result must be the same bytes without
  // the 4096-byte header.
  const auto image = testing::ReadBytes("disc.img");
  ASSERT_EQ(stripiso::RunStripiso({"s", "2352", "disc.img", "disc.img"}, out, err), 0) << err.str();
  EXPECT_EQ(testing::ReadBytes("disc.img"),
            std::vector<uint8_t>(image.begin() + 4096, image.end()));
}

// The outputs of an earlier run and what a later failure does to them.
class StripisoOutputs : public OneFileDisc {
protected:
  void SetUp() override {
    Write(5000);
    std::ostringstream ignored;
    ASSERT_EQ(Buildcd("-zjp", ignored, ignored), 0);
    dir.Write("out.bin", "the binary of an earlier run");
    dir.Write("out.cue", "the cue sheet of an earlier run");
  }
  // Empties both streams first, so that a test can compare `err` with the message of its last call
  // alone.
  int Strip(const std::string& image, const std::string& output) {
    out.str("");
    err.str("");
    return stripiso::RunStripiso({"s", "2352", image, output}, out, err);
  }
  // For failures that come with a valid image: both old files must be untouched, and the new
  // binary's temporary file gone.
  void ExpectEarlierPair() {
    EXPECT_EQ(testing::ReadText("out.bin"), "the binary of an earlier run");
    EXPECT_EQ(testing::ReadText("out.cue"), "the cue sheet of an earlier run");
    EXPECT_FALSE(dir.Exists("out.bin.part"));
  }
  std::ostringstream out, err;
};

// The binary is complete but the cue sheet cannot be made (its temporary name is taken by a
// folder): neither output is replaced.
TEST_F(StripisoOutputs, ACueSheetThatCannotBeWrittenReplacesNeither) {
  // A file cannot be created where a folder has the name, which makes the cue sheet fail without
  // any change to permissions.
  std::filesystem::create_directory(dir.path() / "out.cue.part");
  EXPECT_EQ(Strip("disc.img", "out.bin"), 1);
  EXPECT_EQ(err.str(), "stripiso: cannot create out.cue\n");
  ExpectEarlierPair();
}

TEST_F(StripisoOutputs, AnOutputThatIsAFolderIsRefused) {
  for (const char* folder : {"empty.bin", "empty.cue"}) {
    SCOPED_TRACE(folder);
    std::filesystem::create_directory(dir.path() / folder);
    // The output "empty.txt" puts its sheet at "empty.cue", so the second round meets the folder
    // through the derived name. The std::string makes this a comparison of text; two char pointers
    // would compare addresses.
    EXPECT_EQ(Strip("disc.img", folder == std::string("empty.bin") ? "empty.bin" : "empty.txt"), 1);
    EXPECT_EQ(err.str(), std::string("stripiso: ") + folder + " is a folder\n");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / folder));
    // remove throws for a folder that is not empty, so this also shows that nothing was put
    // inside.
    std::filesystem::remove(dir.path() / folder);
  }
  ExpectEarlierPair();
}

// Without an image (buildcd failed and removed it) the earlier outputs would pass for this build's.
TEST_F(StripisoOutputs, WithoutAValidImageTheEarlierOutputsAreRemoved) {
  std::remove("disc.img");
  EXPECT_EQ(Strip("disc.img", "out.bin"), 1);
  // Unlike a failure to write, which keeps the earlier pair, a missing image takes both files
  // away, and the message names them.
  EXPECT_EQ(err.str(),
            "stripiso: cannot open disc.img; removed out.bin and out.cue of an earlier build\n");
  EXPECT_FALSE(dir.Exists("out.bin"));
  EXPECT_FALSE(dir.Exists("out.cue"));
}

// An output that ends in .cue keeps its name; the sheet is named after it.
TEST_F(StripisoOutputs, AnOutputNamedLikeACueSheetGetsASheetOfItsOwn) {
  ASSERT_EQ(Strip("disc.img", "x.cue"), 0) << err.str();
  const auto image = testing::ReadBytes("disc.img");
  EXPECT_EQ(testing::ReadBytes("x.cue"), std::vector<uint8_t>(image.begin() + 4096, image.end()));
  // This image has no catalog number, so the sheet begins with FILE and has no CATALOG line.
  EXPECT_EQ(testing::ReadText("x.cue.cue"),
            "FILE \"x.cue\" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n");
  // The fixture's 5000 bytes need three sectors of 2048 where 10 bytes need one, hence 176 here
  // and 174 in the tests above.
  EXPECT_NE(out.str().find("stripiso: wrote x.cue (176 sectors of 2352 bytes) and x.cue.cue\n"),
            std::string::npos);
}

// The track sheet cannot be made after the image was: no output of the build stays, not even
// the complete image.
TEST_F(OneFileDisc, ABuildThatCannotFinishLeavesNoOutputAndNoTemporary) {
  Write(10);
  dir.Write("disc.img", "an image of an earlier build");
  std::filesystem::create_directory(dir.path() / "QSHEET.TOC.part");
  std::ostringstream out, err;
  EXPECT_EQ(Buildcd("-zjp", out, err), 1);
  EXPECT_EQ(err.str(), "buildcd: cannot write QSHEET.TOC and CDW900E.TOC\n");
  // QSHEET.TOC.part is not in the list because it is the folder that this test itself made to
  // block the track sheet.
  for (const char* name :
       {"disc.img", "disc.img.part", "QSHEET.TOC", "CDW900E.TOC", "CDW900E.TOC.part"})
    EXPECT_FALSE(dir.Exists(name)) << name;
}

} // namespace
} // namespace vellisk
