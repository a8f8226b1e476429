// The patches of a rip's rebuilt disc.bin against the image original.txt names, as PATCH has
// patchcd make them: against the image's files joined in their order, checked by our decoder and
// Debian's xdelta3; a record, an original or a disc that is missing or changed leaves no patch.
#include "tests/harness/temp_folder.h"
#include "tests/tools/disc_fixture.h"
#include "tests/tools/patch/patch_oracles.h"
#include "tools/cdxa/original_image.h"
#include "tools/patch/disc_release.h"
#include "tools/patch/ppf_patch.h"
#include "tools/patch/vcdiff_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace vellisk::testing {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Join(const Bytes& a, const Bytes& b) {
  Bytes all = a;
  all.insert(all.end(), b.begin(), b.end());
  return all;
}

// Relative names such as game1.bin resolve inside the temporary folder. Each test gets a fresh
// fixture, but the passes of a loop within one test share its files, so what one pass leaves is
// there for the next.
class DiscRelease : public ::testing::Test {
public: // the cases of a table change the fixture too
  // The original as a data track's file and an audio track's file, recorded as ripcd records it.
  void RecordOriginal() {
    // 300000 and 100000 bytes make a joined original of 400000.
    SaveBytes("game1.bin", data);
    SaveBytes("game2.bin", audio);
    std::string fault;
    const cdxa::OriginalImage original =
        cdxa::RecordOriginal("game.cue", {"game1.bin", "game2.bin"}, fault);
    // In this helper a failed ASSERT only returns to the calling test, which then goes on without
    // a record.
    ASSERT_EQ(fault, "");
    dir.Write("rip/original.txt", cdxa::OriginalImageText(original));
  }
  // Both streams are emptied first, so a test reads the messages of its latest call alone.
  int Release() {
    out.str("");
    err.str("");
    return patch::ReleasePatches("rip", out, err);
  }

  TempFolder dir;
  const Bytes data = Pattern(300000, 1), audio = Pattern(100000, 2);
  std::ostringstream out, err;
};

TEST_F(DiscRelease, ThePatchesTurnTheJoinedFilesOfTheOriginalIntoTheDisc) {
  RecordOriginal();
  const Bytes original = Join(data, audio);
  Bytes same = original;
  same[5000] ^= 0xFF;
  // 7000 bytes inserted at 150000, within the first file, move everything after them, the second
  // file included: 400000 bytes become 407000.
  Bytes grown(original.begin(), original.begin() + 150000);
  const Bytes added = Pattern(7000, 3);
  grown.insert(grown.end(), added.begin(), added.end());
  grown.insert(grown.end(), original.begin() + 150000, original.end());
  // The order matters: the first pass leaves disc.ppf in the folder, so the second also shows that
  // a release without a PPF removes the earlier one.
  for (const Bytes* disc : {&same, &grown}) {
    SCOPED_TRACE(disc == &same ? "the size kept" : "grown");
    SaveBytes("rip/disc.bin", *disc);
    ASSERT_EQ(Release(), 0) << err.str();
    EXPECT_NE(out.str().find("the patch applies to \"" + (dir.path() / "game.cue").string() +
                             "\": its 2 files joined into one, in this order:"),
              std::string::npos)
        << out.str();
    EXPECT_LT(out.str().find("game1.bin"), out.str().find("game2.bin"));
    const Bytes logged = ReadBytes("rip/patch.log");
    std::string log(logged.begin(), logged.end());
    log.erase(std::remove(log.begin(), log.end(), '\r'), log.end()); // a text file of the system
    EXPECT_EQ(log, out.str());
    const Bytes xdelta = ReadBytes("rip/disc.xdelta");
    Bytes made;
    // An empty string means success. The output may come in several pieces, so they are gathered
    // before the comparison.
    EXPECT_EQ(patch::DecodePatch(xdelta.data(), xdelta.size(), original.data(), original.size(),
                                 [&](const uint8_t* b, size_t n) {
                                   made.insert(made.end(), b, b + n);
                                   return true;
                                 }),
              "");
    EXPECT_TRUE(made == *disc);
    if (PatchOracles::Available()) {
      SaveBytes("joined.bin", original);
      ASSERT_EQ(PatchOracles::Xdelta3Decode("joined.bin", "rip/disc.xdelta", "out.bin"), 0);
      EXPECT_TRUE(ReadBytes("out.bin") == *disc);
    }
    // A PPF overwrites bytes in place, so one is expected only where the disc and the original are
    // equally long.
    EXPECT_EQ(dir.Exists("rip/disc.ppf"), disc == &same);
    if (disc == &same) {
      const Bytes ppf = ReadBytes("rip/disc.ppf");
      Bytes image = original;
      EXPECT_EQ(patch::ApplyPpf(std::string_view(reinterpret_cast<const char*>(ppf.data()), ppf.size()), image), "");
      EXPECT_TRUE(image == *disc);
    }
  }
  EXPECT_NE(out.str().find("no PPF patch: the disc holds 407000 bytes, the original 400000"),
            std::string::npos);
}

// Each case plants two stale patches, spoils the record or the original, and expects status 1, a
// message naming the cause and both patches gone.
TEST_F(DiscRelease, WithoutItsOriginalNoPatchIsLeft) {
  SaveBytes("rip/disc.bin", Pattern(1000, 4));
  const struct {
    const char* name;
    void (*change)(DiscRelease&);
    const char* said;
  } cases[] = {
      {"no record", [](DiscRelease&) {}, "original.txt is not there (ripcd writes it"},
      {"a record damaged",
       [](DiscRelease& t) { t.dir.Write("rip/original.txt", "IMAGE \"x.cue\"\nFILE x.bin 12\n"); },
       "original.txt: line 2 cannot be read: FILE x.bin 12"},
      {"a file of the original gone",
       [](DiscRelease& t) {
         // Recording comes before the damage, since the record keeps each file's size and SHA-1 as
         // they were. It also writes both files anew, so the damage of an earlier case does not
         // carry over.
         t.RecordOriginal();
         std::filesystem::remove("game2.bin");
       },
       "game2.bin\" is not there: no patch is written"},
      {"a file of another size",
       [](DiscRelease& t) {
         t.RecordOriginal();
         SaveBytes("game1.bin", Pattern(1000, 1));
       },
       "game1.bin\" holds 1000 bytes, 300000 when it was ripped"},
      {"a file changed in place",
       [](DiscRelease& t) {
         t.RecordOriginal();
         Bytes changed = t.data;
         // One flipped bit keeps the size at 300000, so only the SHA-1 can tell.
         changed[7] ^= 1;
         SaveBytes("game1.bin", changed);
       },
       "game1.bin\" changed since it was ripped: its SHA-1 is "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An absent file is no error for remove, which the first case relies on.
    std::filesystem::remove("rip/original.txt");
    dir.Write("rip/disc.xdelta", "an earlier patch");
    dir.Write("rip/disc.ppf", "an earlier patch");
    c.change(*this);
    EXPECT_EQ(Release(), 1);
    EXPECT_NE(err.str().find(c.said), std::string::npos) << err.str();
    EXPECT_FALSE(dir.Exists("rip/disc.xdelta"));
    EXPECT_FALSE(dir.Exists("rip/disc.ppf"));
    // The text stops before the path separator, so either kind matches.
    EXPECT_NE(out.str().find("removed rip"), std::string::npos) << out.str();
  }
}

} // namespace
} // namespace vellisk::testing
