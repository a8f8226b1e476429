/*
 * Writes small description files into a temporary folder, has ReadDescription parse them, and
 * compares either the resulting tree or the text of the DescriptionError it throws. Many inputs
 * come in two parts, a d.cti that includes a v.ctl, so the expected file names and line numbers
 * also prove which of the two a line was counted in. Good readings come first, then a table of
 * single faults, then the limits on depth, path length and size, and last the inputs that cannot
 * be read as files. Each case makes its TempFolder before the read, since descriptions are opened
 * by bare name.
 */
#include "tools/buildcd/description_reader.h"

#include "tests/e2e/fault_tools.h"
#include "tests/harness/device_files.h"
#include "tests/harness/temp_folder.h"
#include "tests/tools/disc_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vellisk::buildcd {
namespace {

using testing::DiscFixture;
using testing::TempFolder;

// A volume section in the layout of Vellisk's walk, small enough to read in a case.
const char kVolume[] =
    "Volume ISO9660\r\n"                                    // 1
    "\tSystemArea\t\t\t\t\t.\\LICENSE\\LICENSEJ.DAT\r\n"    // 2
    "\tPrimaryVolume\r\n"                                   // 3
    "\t\tSystemIdentifier\t\tPLAYSTATION\r\n"               // 4
    "\t\tVolumeIdentifier\t\tDEDEZAVIVU\r\n"                // 5
    "\t\tPublisherIdentifier\t\t\"Vozara Interactive\"\r\n" // 6
    "\t\tLpath\r\n\t\tMpath\r\n"                            // 7, 8
    "\t\tHierarchy\r\n"                                     // 9
    "\t\t\tXAFilePermissions World_Read Owner_Read\r\n"     // 10
    "\t\t\tDirectory MOVIE\r\n"                             // 11
    "\t\t\t\tAttributes Hidden\r\n"                         // 12
    "\t\t\t\tFile INTRO.STR\r\n"                            // 13
    "\t\t\t\t\tXASource C:\\Program Files\\PS\\disc\\MOVIE\\INTRO.STR ; a path with a blank\r\n" // 14
    "\t\t\t\tEndFile\r\n"                             // 15
    "\t\t\tEndDirectory\r\n"                          // 16
    "\t\t\tFile SYSTEM.CNF\r\n"                       // 17
    "\t\t\t\tSource \"C:\\PS\\disc\\SYSTEM.CNF\"\r\n" // 18
    "\t\t\tEndFile\r\n"                               // 19
    "\t\tEndHierarchy\r\n"                            // 20
    "\tEndPrimaryVolume\r\n"                          // 21
    "EndVolume\r\n";                                  // 22

// The fixture supplies only the text here: its Write is not called, so INTRO.STR and the license
// file are not put on disk. Reading a description must therefore succeed without opening the
// sources it names.
TEST(DescriptionReader, ReadsTheShippedDescriptionWithTheWalksVolume) {
  TempFolder dir;
  DiscFixture fixture(dir);
  fixture.AddFolder("MOVIE");
  fixture.AddFile("MOVIE\\INTRO.STR", {});
  fixture.AddFile("SLUS_007.47", {});
  dir.Write("disc.ctl", fixture.ControlText());
  dir.Write("disc.cti", testing::DefaultDescriptionText());

  const DiscDescription disc = ReadDescription("disc.cti");
  // These four lengths come from the shipped disc.cti, so a change to that file has to be matched
  // here.
  EXPECT_EQ(disc.pauseSectors, 150u);
  EXPECT_EQ(disc.postGapSectors, 150u);
  EXPECT_EQ(disc.leadInSectors, 300u);
  EXPECT_EQ(disc.leadOutSectors, 150u);
  const VolumeDescription& volume = disc.volume;
  EXPECT_EQ(volume.systemArea, ".\\LICENSE\\LICENSEJ.DAT");
  // The origin names the file that holds the line, here the included disc.ctl and not the disc.cti
  // passed to the reader.
  EXPECT_EQ(volume.systemAreaOrigin.file, "disc.ctl");
  EXPECT_EQ(volume.systemIdentifier, "PLAYSTATION");
  EXPECT_EQ(volume.volumeIdentifier, "DEDEZAVIVU");
  EXPECT_EQ(volume.publisherIdentifier, "Vozara Interactive");
  EXPECT_EQ(volume.dataPreparerIdentifier, "Vozara Interactive");
  EXPECT_EQ(volume.applicationIdentifier, "PLAYSTATION");
  EXPECT_TRUE(volume.lpath && volume.optionalLpath && volume.mpath && volume.optionalMpath);
  // The walk lists folders ahead of files, so MOVIE is child 0 and SLUS_007.47 child 1, whatever
  // the order of the AddFolder and AddFile calls.
  ASSERT_EQ(volume.root.children.size(), 2u);
  const Entry& movie = volume.root.children[0];
  EXPECT_TRUE(movie.isDirectory);
  ASSERT_EQ(movie.children.size(), 1u);
  EXPECT_EQ(movie.children[0].name, "INTRO.STR");
  // The fixture writes XASource for the extensions XA, STR and XAS and Source for others, so the
  // .STR file becomes Xa and the .47 file below Plain.
  EXPECT_EQ(movie.children[0].kind, SourceKind::Xa);
  EXPECT_EQ(movie.children[0].source, dir.AppPath() + "\\disc\\MOVIE\\INTRO.STR");
  EXPECT_EQ(volume.root.children[1].kind, SourceKind::Plain);
  // Read and execute for owner, group and world are bits 0, 2, 4, 6, 8 and 10, together 0x0555.
  // The fixture sets them once at the head of the Hierarchy, and this file takes them over.
  EXPECT_EQ(volume.root.children[1].attributes.permissions, 0x0555);
}

TEST(DescriptionReader, PathsKeepBlanksAndAttributesStayInTheirBlock) {
  TempFolder dir;
  dir.Write("v.ctl", std::string(kVolume));
  // This file ends its lines in LF while v.ctl uses CRLF: both must be read, even within one
  // description.
  dir.Write(
      "d.cti",
      "Disc CDROMXA_PSX\nCatalogNumber 4006381333931\nTrack XA\nInclude v.ctl\nEndTrack\nEndDisc\n");
  const DiscDescription disc = ReadDescription("d.cti");
  EXPECT_EQ(disc.catalog, "4006381333931");
  const Entry& movie = disc.volume.root.children[0];
  const Entry& intro = movie.children[0];
  // The unquoted path runs on over the blank in "Program Files" and stops before the comment,
  // without the blank that precedes the semicolon.
  EXPECT_EQ(intro.source, "C:\\Program Files\\PS\\disc\\MOVIE\\INTRO.STR");
  EXPECT_EQ(intro.sourceOrigin.line, 14);
  // "Attributes Hidden" stands inside MOVIE, so it holds for the entries after it in that block.
  // The directory itself was opened before the line and stays visible, and so does SYSTEM.CNF,
  // which follows EndDirectory.
  EXPECT_TRUE(intro.attributes.hidden);
  EXPECT_FALSE(movie.attributes.hidden);
  // World_Read is bit 8 and Owner_Read bit 0. They were set in the Hierarchy, outside MOVIE, so
  // this also shows that a block starts with the attributes of the one around it.
  EXPECT_EQ(intro.attributes.permissions, 0x0101);
  const Entry& config = disc.volume.root.children[1];
  EXPECT_EQ(config.source, "C:\\PS\\disc\\SYSTEM.CNF");
  EXPECT_FALSE(config.attributes.hidden);
}

// Each case has a single fault, made either by one replacement in kVolume or by a d.cti of its
// own. Cases that replace d.cti can stop right after the faulty line, because the reader throws
// there and does not go on to look for the missing end lines.
TEST(DescriptionReader, AFaultNamesItsFileAndLine) {
  struct Case {
    const char* what;
    std::string from, to; // a change to the volume section; empty: none
    std::string disc;     // the disc.cti
    // The start of the expected text; a case may leave off the rest, as the one for "a.txt" does.
    std::string message;
  };
  const std::string plain =
      "Disc CDROMXA_PSX\r\nTrack XA\r\nInclude v.ctl\r\nEndTrack\r\nEndDisc\r\n";
  const Case cases[] = {
      {"unknown keyword", "\t\t\tFile SYSTEM.CNF", "\t\t\tFiel SYSTEM.CNF", plain,
       "v.ctl:17: unknown keyword \"Fiel\" in the Hierarchy"},
      {"unclosed directory", "\t\t\tEndDirectory\r\n", "", plain,
       "v.ctl:11: Directory MOVIE has no EndDirectory"},
      {"file without source", "\t\t\t\tSource \"C:\\PS\\disc\\SYSTEM.CNF\"\r\n", "", plain,
       "v.ctl:17: File SYSTEM.CNF has no Source or XASource"},
      {"name with a blank", "File SYSTEM.CNF", "File \"SYSTEM CNF\"", plain,
       "v.ctl:17: the name \"SYSTEM CNF\" holds \" \""},
      {"two dots", "File SYSTEM.CNF", "File SYS.TEM.CNF", plain,
       "v.ctl:17: the name \"SYS.TEM.CNF\" holds more than one dot"},
      {"dot in a directory name", "\t\t\tFile SYSTEM.CNF", "\t\t\tDirectory SYSTEM.CNF", plain,
       "v.ctl:17: the name \"SYSTEM.CNF\" holds \".\""},
      {"twice in a directory", "\t\tEndHierarchy",
       "\t\t\tFile SYSTEM.CNF\r\n\t\t\t\tSource x\r\n\t\t\tEndFile\r\n\t\tEndHierarchy", plain,
       "v.ctl:20: \"SYSTEM.CNF\" is named twice in one directory"},
      {"identifier too long", "DEDEZAVIVU", "DEDEZAVIVU_DEDEZAVIVU_DEDEZAVIVU_", plain,
       "v.ctl:5: VolumeIdentifier holds 33 characters; 32 fit"},
      {"quote not closed", "\"Vozara Interactive\"", "\"Vozara Interactive", plain,
       "v.ctl:6: a double quote is not closed"},
      {"no M path table", "\t\tMpath\r\n", "", plain,
       "v.ctl:3: the PrimaryVolume needs Lpath and Mpath"},
      {"unknown permission", "World_Read", "World_Write", plain,
       "v.ctl:10: unknown permission \"World_Write\""},
      {"Form2 Source", "\t\t\tFile SYSTEM.CNF\r\n",
       "\t\t\tFile SYSTEM.CNF\r\n\t\t\t\tXAFileAttributes Form2\r\n", plain,
       "v.ctl:19: a Source file is written as Form 1 data"},
      {"other disc type", "", "", "Disc CDROM\r\nEndDisc\r\n",
       "d.cti:1: Disc CDROM is not supported; write Disc CDROMXA_PSX"},
      {"catalog", "", "", "Disc CDROMXA_PSX\r\nCatalogNumber 123\r\nEndDisc\r\n",
       "d.cti:2: CatalogNumber needs 13 digits"},
      {"pause", "", "", "Disc CDROMXA_PSX\r\nTrack XA\r\nPause 100\r\n",
       "d.cti:3: the first track's Pause is 150 sectors"},
      {"empty first", "", "", "Disc CDROMXA_PSX\r\nTrack XA\r\n  Empty 10 ; pad\r\n",
       "d.cti:3: Empty before the Volume"},
      {"no track", "", "", "Disc CDROMXA_PSX\r\nLeadIn XA\r\nEmpty 5\r\nEndTrack\r\nEndDisc\r\n",
       "d.cti:1: the Disc has no Track XA"},
      {"missing include", "", "", "Disc CDROMXA_PSX\r\nTrack XA\r\nInclude other.ctl\r\n",
       "d.cti:3: cannot read the included file \"other.ctl\""},
      {"includes itself", "", "", "Disc CDROMXA_PSX\r\nInclude d.cti\r\n",
       "d.cti:2: \"d.cti\" includes itself"},
      {"text after the end", "", "", plain + "Track XA\r\n", "d.cti:6: text after EndDisc"},
      {"lines end in LF alone", "", "", "Disc CDROMXA_PSX\nTrack XA\nPause 150\nPostGap 9\n",
       "d.cti:4: PostGap before the Volume"},
      {"count", "", "", "Disc CDROMXA_PSX\r\nLeadIn XA\r\nEmpty many\r\n",
       "d.cti:3: Empty needs a count of sectors, not \"many\""},
      // Each count fits, the sum does not: it is taken in 64 bits and refused where it passes.
      {"counts add up", "", "", "Disc CDROMXA_PSX\r\nLeadIn XA\r\nEmpty 449850\r\nEmpty 449850\r\n",
       "d.cti:4: the Empty lines of the LeadIn add up to 899700 sectors, more than a disc can address"},
      {"lower case", "File SYSTEM.CNF", "File system.cnf", plain,
       "v.ctl:17: the name \"system.cnf\" holds \"s\"; disc names hold capital letters, digits and \"_\" and one dot; "
       "rename C:\\PS\\disc\\SYSTEM.CNF"},
      {"names that differ in case alone", "\t\tEndHierarchy",
       "\t\t\tFile a.txt\r\n\t\t\t\tSource x\r\n\t\t\tEndFile\r\n\t\tEndHierarchy", plain,
       "v.ctl:20: the name \"a.txt\" holds \"a\""},
      {"hyphen", "Directory MOVIE", "Directory MO-VIE", plain,
       "v.ctl:11: the name \"MO-VIE\" holds \"-\"; disc names hold capital letters, digits and \"_\"; "
       "rename the folder C:\\Program Files\\PS\\disc\\MOVIE"},
      {"NUL in a name", "File SYSTEM.CNF", std::string("File SYS\0TEM.CNF", 16), plain,
       "v.ctl:17: the name \"SYS\\x00TEM.CNF\" holds \"\\x00\""},
      {"include a folder", "", "", "Disc CDROMXA_PSX\r\nTrack XA\r\nInclude sub\r\n",
       "d.cti:3: Include \"sub\" is a folder, not a file"},
      {"include a device", "", "",
       "Disc CDROMXA_PSX\r\nTrack XA\r\nInclude " + std::string(testing::NullDevice()) + "\r\n",
       "d.cti:3: Include \"" + std::string(testing::NullDevice()) +
           "\" is not a regular file but a FIFO or a device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    std::string volume = kVolume;
    // Cases that bring their own d.cti leave the volume section as it is.
    if (!c.from.empty()) {
      const size_t at = volume.find(c.from);
      // Guards against a case whose text no longer occurs in kVolume, which would otherwise test
      // an unchanged section. ASSERT leaves the whole test, so the cases after it do not run.
      ASSERT_NE(at, std::string::npos);
      // Changes the first occurrence alone, so `from` must carry enough context, such as its tabs,
      // to hit the intended line.
      volume.replace(at, c.from.size(), c.to);
    }
    dir.Write("v.ctl", volume);
    dir.Write("d.cti", c.disc);
    // Made for each case although just "include a folder" names it.
    std::filesystem::create_directory(dir.path() / "sub");
    try {
      ReadDescription("d.cti");
      ADD_FAILURE() << "no error";
    } catch (const DescriptionError& error) {
      // Compares a prefix of the message. A message shorter than expected still fails, because
      // substr then returns all of it and the two differ.
      EXPECT_EQ(std::string(error.what()).substr(0, c.message.size()), c.message);
    }
  }
}

// A description of one track whose Hierarchy (from line 8) holds `hierarchy`.
std::string DiscWith(const std::string& hierarchy) {
  // `hierarchy` must be empty or end in a line feed, since EndHierarchy is appended straight to
  // it. With no Include, errors name the one file that the text is written to.
  return "Disc CDROMXA_PSX\nTrack XA\nVolume ISO9660\nPrimaryVolume\nLpath\nMpath\nHierarchy\n" +
         hierarchy + "EndHierarchy\nEndPrimaryVolume\nEndVolume\nEndTrack\nEndDisc\n";
}

// `levels` directories, one in the other, each named `directory`, the innermost holding `file`.
std::string Nested(int levels, const std::string& directory, const std::string& file) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += "Directory " + directory + "\n";
  text += "File " + file + "\nSource x\nEndFile\n";
  for (int i = 0; i < levels; ++i) text += "EndDirectory\n";
  return text;
}

// Eight levels of directories (the root one of them) and paths of 255 characters stand; one more
// of either is refused where it is written.
TEST(DescriptionReader, TheHierarchyKeepsToEightLevelsAndPathsOf255Characters) {
  // The root counts as level 1, so seven nested directories reach level 8 and the eighth would
  // stand at 9.
  struct Case {
    const char* what;
    std::string hierarchy;
    std::string message; // empty: read without an error
  };
  // Seven names of 31 characters, each with a slash, make 224. A file name of 25 + 4 characters
  // and the version ";1" add 31, giving 255; one more F gives 256. The version counts although the
  // description does not write it.
  const std::string longest(31, 'D');
  const Case cases[] = {
      {"eight levels", Nested(7, "D", "F.BIN"), ""},
      {"nine levels", Nested(8, "D", "F.BIN"),
       "d.cti:15: Directory D would stand at level 9 of the hierarchy; ISO9660 allows 8, the root included"},
      {"path of 255", Nested(7, longest, std::string(25, 'F') + ".BIN"), ""},
      {"path of 256", Nested(7, longest, std::string(26, 'F') + ".BIN"),
       "d.cti:15: the path \"" + (longest + "/") + longest + "/" + longest + "/" + longest + "/" +
           longest + "/" + longest + "/" + longest + "/" + std::string(26, 'F') +
           ".BIN;1\" holds 256 characters; ISO9660 allows 255"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    dir.Write("d.cti", DiscWith(c.hierarchy));
    try {
      ReadDescription("d.cti");
      // Reached when nothing was thrown, so a case that expects a message fails here and prints
      // the one it missed.
      EXPECT_EQ(c.message, "");
    } catch (const DescriptionError& error) {
      // Unlike the table above, this compares the full message; a case that expects none fails
      // here on any text.
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

// An Include of the wrong file costs no more than a bounded read and never waits.
TEST(DescriptionReader, AnIncludedFileHoldsAtMost64MiB) {
  TempFolder dir;
  const auto big = dir.Write("big.ctl", "Volume ISO9660\n");
  // Extends the file to 67108865 bytes, one more than 64 MiB, without writing the data out. It
  // passes the limit by itself, so the result does not depend on the size of d.cti.
  std::filesystem::resize_file(big, (std::uintmax_t{64} << 20) + 1);
  dir.Write("d.cti", "Disc CDROMXA_PSX\nTrack XA\nInclude big.ctl\n");
  try {
    ReadDescription("d.cti");
    ADD_FAILURE() << "no error";
  } catch (const DescriptionError& error) {
    EXPECT_STREQ(error.what(),
                 "d.cti:3: Include \"big.ctl\" brings the description past 64 MiB, more than the "
                 "description of any disc holds");
  }
}

// Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody does
// here. A reader that opened it that way would hang this test and not fail it.
TEST(DescriptionReader, AnIncludedFifoIsRefusedWithoutWaitingForAWriter) {
  TempFolder dir;
  const std::string missing = testing::MakeFifo(dir.path() / "fifo");
  // MakeFifo returns an empty string on success and otherwise the reason, which becomes the skip
  // message where no FIFO can be made.
  if (!missing.empty()) GTEST_SKIP() << missing;
  dir.Write("d.cti", "Disc CDROMXA_PSX\nTrack XA\nInclude fifo\n");
  try {
    ReadDescription("d.cti");
    ADD_FAILURE() << "no error";
  } catch (const DescriptionError& error) {
    EXPECT_STREQ(error.what(),
                 "d.cti:3: Include \"fifo\" is not a regular file but a FIFO or a device");
  }
}

// The top description is not named by any line, so the message carries the file name without a
// line number, unlike that of a missing Include.
TEST(DescriptionReader, AMissingDescriptionIsNamed) {
  TempFolder dir;
  try {
    ReadDescription("nothing.cti");
    ADD_FAILURE() << "no error";
  } catch (const DescriptionError& error) {
    EXPECT_STREQ(error.what(), "nothing.cti: cannot read the file");
  }
}

} // namespace
} // namespace vellisk::buildcd
