// Patches of discs that buildcd rebuilt after a change, as a modder releases them: the xdelta
// applied by our decoder and by Debian's xdelta3 (native builds), the PPF where the disc kept its
// size applied by our reader and by the tests' own applier, and a wrong original refused.
#include "tests/harness/temp_folder.h"
#include "tests/tools/disc_fixture.h"
#include "tests/tools/patch/patch_oracles.h"
#include "tools/buildcd/buildcd_command.h"
#include "tools/patch/ppf_patch.h"
#include "tools/patch/section_compression.h"
#include "tools/patch/vcdiff_decoder.h"
#include "tools/patch/vcdiff_encoder.h"
#include "tools/stripiso/stripiso_command.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vellisk::testing {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kFrame = 2352;

class DiscPatch : public ::testing::Test {
protected:
  // The disc of the tree with MID.BIN of `middle`, and `audio` frames after the data track.
  Bytes Build(const Bytes& middle, const Bytes& audio) {
    DiscFixture fixture(dir);
    fixture.AddFolder("DATA");
    fixture.AddFile("DATA\\A.BIN", Pattern(30000, 1));
    fixture.AddFile("DATA\\MID.BIN", middle);
    fixture.AddFile("DATA\\Z.BIN", Pattern(90000, 3));
    fixture.AddFile("GAME.EXE", Pattern(20000, 4));
    const std::string config = "BOOT = cdrom:\\GAME.EXE;1\r\n";
    fixture.AddFile("SYSTEM.CNF", Bytes(config.begin(), config.end()));
    fixture.Write();
    std::ostringstream out, err;
    EXPECT_EQ(buildcd::RunBuildcd({"-e1", "-i", "-l", "-m", "-zus", "disc.cti"}, out, err), 0) << err.str();
    EXPECT_EQ(stripiso::RunStripiso({"s", "2352", "disc.img", ".\\disc.bin"}, out, err), 0) << err.str();
    Bytes disc = ReadBytes("disc.bin");
    disc.insert(disc.end(), audio.begin(), audio.end());
    return disc;
  }

  std::string Xdelta(const Bytes& original, const Bytes& rebuilt, bool compress = true) {
    patch::EncodeOptions options;
    options.compress = compress;
    options.threads = 4;
    options.windowSize = 1 << 17;
    return patch::EncodePatch(original.data(), original.size(), rebuilt.data(), rebuilt.size(), options);
  }

  static std::string Apply(const std::string& delta, const Bytes& original, Bytes& out) {
    out.clear();
    return patch::DecodePatch(reinterpret_cast<const uint8_t*>(delta.data()), delta.size(),
                              original.data(), original.size(), [&](const uint8_t* b, size_t n) {
                                out.insert(out.end(), b, b + n);
                                return true;
                              });
  }

  TempFolder dir;
  const Bytes middle = Pattern(50000, 2);
  const Bytes audio = Pattern(40 * kFrame, 5);
};

TEST_F(DiscPatch, EveryRebuildIsMadeByteForByteFromTheOriginal) {
  const Bytes original = Build(middle, audio);
  Bytes grown(middle.begin(), middle.begin() + 25000);
  const Bytes added = Pattern(12000, 9);
  grown.insert(grown.end(), added.begin(), added.end());
  grown.insert(grown.end(), middle.begin() + 25000, middle.end());
  const Bytes shrunk(middle.begin(), middle.begin() + 20000);
  struct Case {
    const char* name;
    Bytes rebuilt;
    size_t most; // bytes the plain patch may take: the new data and a few per moved sector
  } cases[] = {
      // The build's dates and the codes of their sectors (EDC and ECC, 280 bytes a sector).
      {"unchanged", Build(middle, audio), 8000},
      {"a file grown in the middle", Build(grown, audio), 12000 + 4000 + 16 * (original.size() / kFrame)},
      {"a file shrunk", Build(shrunk, audio), 4000 + 16 * (original.size() / kFrame)},
      {"an audio track replaced", Build(middle, Pattern(40 * kFrame, 6)), 40 * kFrame + 8000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_LT(Xdelta(original, c.rebuilt, false).size(), c.most);
    const std::string delta = Xdelta(original, c.rebuilt);
    Bytes out;
    EXPECT_EQ(Apply(delta, original, out), "");
    EXPECT_TRUE(out == c.rebuilt);
    if (c.rebuilt.size() == original.size()) {
      const std::string ppf = patch::MakePpf(original.data(), c.rebuilt.data(), original.size(), c.name);
      Bytes image = original;
      EXPECT_EQ(patch::ApplyPpf(ppf, image), "");
      EXPECT_TRUE(image == c.rebuilt);
      if (PatchOracles::Available()) {
        SaveBytes("image.bin", original);
        dir.Write("disc.ppf", ppf);
        EXPECT_EQ(PatchOracles::ApplyPpf("image.bin", "disc.ppf"), 0);
        EXPECT_TRUE(ReadBytes("image.bin") == c.rebuilt);
      }
    }
    if (PatchOracles::Available()) {
      SaveBytes("original.bin", original);
      dir.Write("disc.xdelta", delta);
      ASSERT_EQ(PatchOracles::Xdelta3Decode("original.bin", "disc.xdelta", "out.bin"), 0);
      EXPECT_TRUE(ReadBytes("out.bin") == c.rebuilt);
    }
  }
}

TEST_F(DiscPatch, APatchAppliedToAnotherOriginalIsRefused) {
  const Bytes original = Build(middle, audio);
  const Bytes other = Build(Pattern(50000, 7), audio);
  const Bytes rebuilt = Build(Pattern(60000, 8), audio);
  const std::string delta = Xdelta(original, rebuilt);
  Bytes out;
  if (patch::CompressionAvailable()) {
    EXPECT_NE(Apply(delta, other, out), "");
  }
  if (PatchOracles::Available()) {
    SaveBytes("other.bin", other);
    dir.Write("disc.xdelta", delta);
    EXPECT_NE(PatchOracles::Xdelta3Decode("other.bin", "disc.xdelta", "out.bin"), 0);
  }
}

} // namespace
} // namespace vellisk::testing
