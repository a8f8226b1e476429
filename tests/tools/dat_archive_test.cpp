// A dat file inside the zip archive that a database hands it out in, archives made by Python's
// zipfile: the dat is found among the entries, stored or deflated; archives without one dat, cut
// short or damaged are refused naming the archive.
#include "tools/ripcd/dat_archive.h"

#include "tests/harness/temp_folder.h"
#include "tools/ripcd/rip_error.h"
#include "tools/ripcd/ripcd_command.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace vellisk::ripcd {
namespace {

struct ZipCase {
  const char* name;
  std::string bytes;
};
#include "zip_oracle.inc"

const std::string& Zip(const std::string& name) {
  for (const ZipCase& c : kZipCases)
    if (name == c.name) return c.bytes;
  static const std::string none;
  ADD_FAILURE() << "no archive " << name;
  return none;
}

std::string Refusal(const std::string& bytes) {
  std::string shown;
  try {
    DatOfZip(bytes, "x.zip", shown);
  } catch (const RipError& e) {
    return e.what();
  }
  return "(taken)";
}

TEST(DatArchive, TheDatIsTakenStoredOrDeflatedAmongOtherEntries) {
  for (const char* name : {"deflated", "stored"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(IsZipArchive(Zip(name)));
    std::string shown;
    EXPECT_EQ(DatOfZip(Zip(name), "x.zip", shown), kZippedDat);
    EXPECT_EQ(shown, name == std::string("stored") ? "x.zip (psx.dat)"
                                                   : "x.zip (Sony - PlayStation (2024).dat)");
  }
  EXPECT_FALSE(IsZipArchive(kZippedDat));
}

TEST(DatArchive, ArchivesWithoutOneWholeDatAreRefusedByName) {
  std::string flipped = Zip("deflated");
  flipped[flipped.find("(2024).dat") + 10 + 40] ^= 0x55; // inside the deflated data
  const std::string& stored = Zip("stored");
  std::string storedFlipped = stored;
  storedFlipped[storedFlipped.find("<game") + 2] ^= 1;
  // The directory's size of the deflated dat raised to 512 MiB: more than its packed bytes could
  // ever inflate to, refused before a buffer of that size is made.
  std::string inflated = Zip("deflated");
  // The name's last appearance is the central directory's, 46 bytes into the dat's record.
  const size_t central = inflated.rfind("PK\x01\x02", inflated.rfind("(2024).dat"));
  ASSERT_NE(central, std::string::npos);
  inflated.replace(central + 24, 4, std::string("\0\0\0\x20", 4));
  const struct {
    const char* what;
    std::string bytes;
    const char* said;
  } cases[] = {
      {"two dats", Zip("two"), "x.zip holds 2 dat files (a.dat, b.dat): unpack the one"},
      {"no dat", Zip("none"), "x.zip is a zip archive that holds no dat file (no name ending in "
                              ".dat or .xml; it holds readme.txt)"},
      {"cut short", stored.substr(0, stored.size() - 30),
       "x.zip is a damaged zip archive: it has no end record (cut short?)"},
      {"a deflated byte changed", flipped, "x.zip is a damaged zip archive: Sony - PlayStation"},
      {"a stored byte changed", storedFlipped,
       "x.zip is a damaged zip archive: psx.dat's CRC-32 is not the one the archive gives"},
      {"a size no deflated data reaches", inflated,
       "x.zip is a damaged zip archive: Sony - PlayStation (2024).dat gives sizes no dat file has"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Refusal(c.bytes).rfind(c.said, 0), 0u) << Refusal(c.bytes);
  }
}

// ripcd --dat takes the archive as it takes the dat, before it reads the image.
TEST(DatArchive, RipcdReadsTheDatOfAnArchiveItIsGiven) {
  testing::TempFolder dir;
  dir.Write("none.zip", std::vector<uint8_t>(Zip("none").begin(), Zip("none").end()));
  std::ostringstream out, err;
  EXPECT_EQ(RunRipcd({"--dat", "none.zip", "missing.cue", "rip"}, out, err), 1);
  EXPECT_NE(err.str().find("none.zip is a zip archive that holds no dat file"), std::string::npos)
      << err.str();
}

} // namespace
} // namespace vellisk::ripcd
