// Our VCDIFF encoder and decoder: patches of made-up pairs applied by our decoder and, in the
// native build, by Debian's xdelta3; xdelta3's own patches applied by our decoder; damaged
// patches and wrong originals refused.
#include "tests/harness/temp_folder.h"
#include "tests/tools/disc_fixture.h"
#include "tests/tools/patch/patch_oracles.h"
#include "tools/patch/section_compression.h"
#include "tools/patch/vcdiff_decoder.h"
#include "tools/patch/vcdiff_encoder.h"

#include <gtest/gtest.h>

#include <random>

namespace vellisk::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// The generator's sequence is fixed by the C++ standard, so a seed gives the same bytes on each
// platform and the size limits in Cases stay meaningful. Different seeds give unrelated bytes,
// which leaves the encoder nothing to copy between them.
Bytes Noise(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (auto& b : bytes) b = uint8_t(random());
  return bytes;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes Slice(const Bytes& bytes, size_t from, size_t size) {
  return Bytes(bytes.begin() + from, bytes.begin() + from + size);
}

// The default window, 65536, is much smaller than the larger targets of Cases, so that their
// patches take several windows.
std::string Encode(const Bytes& source, const Bytes& target, bool compress, unsigned threads = 4,
                   uint64_t window = 1 << 16) {
  patch::EncodeOptions options;
  options.compress = compress;
  options.threads = threads;
  options.windowSize = window;
  return patch::EncodePatch(source.data(), source.size(), target.data(), target.size(), options);
}

// Returns what DecodePatch says: an empty string for success, otherwise the reason of the refusal.
// The target arrives through the callback and is appended piece by piece, so out is cleared first
// to let a caller use one vector for several decodes.
std::string Decode(const std::string& delta, const Bytes& source, Bytes& out) {
  out.clear();
  return patch::DecodePatch(reinterpret_cast<const uint8_t*>(delta.data()), delta.size(),
                            source.data(), source.size(), [&](const uint8_t* bytes, size_t size) {
                              out.insert(out.end(), bytes, bytes + size);
                              return true;
                            });
}

// Sectors of a raw image: sync, an address that counts, then the sector's data.
Bytes Sectors(const Bytes& data, uint32_t firstAddress) {
  Bytes image;
  for (size_t at = 0, n = 0; at < data.size(); at += 2336, ++n) {
    // The address is split as minute, second and frame, at 75 frames a second and 4500 a minute:
    // 150 gives 0, 2, 0 and 4650 gives 1, 2, 0.
    const uint32_t address = firstAddress + uint32_t(n);
    const uint8_t head[16] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0,
                              uint8_t(address / 4500), uint8_t(address / 75 % 60), uint8_t(address % 75), 2};
    image.insert(image.end(), head, head + 16);
    const size_t size = std::min<size_t>(2336, data.size() - at);
    image.insert(image.end(), data.begin() + at, data.begin() + at + size);
  }
  return image;
}

struct Case {
  const char* name;
  Bytes source, target;
  size_t most; // the patch (uncompressed) must be smaller than this
};

// A limit is roughly the bytes that cannot be copied plus an allowance for instructions: 3000
// inserted bytes may cost 3400. The moved sectors may cost 2336 * 3 for the new data, 12 for each
// of the 80 later sectors, whose addresses rose by 3, and 400 more, 8368 in all. Limits so far
// below the target's size fail an encoder that misses long matches.
std::vector<Case> Cases() {
  const Bytes base = Noise(400000, 1);
  const Bytes files = Noise(2336 * 120, 2);
  std::vector<Case> cases;
  cases.push_back({"identical", base, base, 400});
  cases.push_back({"no target", base, {}, 20});
  cases.push_back({"no source", {}, Slice(base, 0, 5000), 5100});
  cases.push_back({"shorter than a hash block", Slice(base, 0, 20), Slice(base, 1, 19), 40});
  cases.push_back({"bytes inserted in the middle",
                   base, Join({Slice(base, 0, 150001), Noise(3000, 3), Slice(base, 150001, 249999)}), 3400});
  cases.push_back({"a piece cut out", base, Join({Slice(base, 0, 100000), Slice(base, 180000, 220000)}), 400});
  cases.push_back({"halves swapped", base, Join({Slice(base, 200000, 200000), Slice(base, 0, 200000)}), 400});
  cases.push_back({"a run of zeros and of one byte",
                   base, Join({Slice(base, 0, 9000), Bytes(70000, 0), Bytes(3, 7), Bytes(9, 0xEE), Slice(base, 9000, 1000)}), 400});
  cases.push_back({"all new", base, Noise(100000, 4), 100400});
  // A file grown in the middle of a disc: every later sector moves and has a new address.
  cases.push_back({"sectors moved with new addresses",
                   Sectors(files, 150),
                   Sectors(Join({Slice(files, 0, 2336 * 40), Noise(2336 * 3, 5), Slice(files, 2336 * 40, 2336 * 80)}), 150),
                   2336 * 3 + 80 * 12 + 400});
  // The sectors case stays last because two tests below take it by back().
  return cases;
}

TEST(Vcdiff, OurDecoderMakesTheTargetOfEveryPatch) {
  for (const Case& c : Cases()) {
    for (bool compress : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (compress ? ", LZMA" : ", plain"));
      const std::string delta = Encode(c.source, c.target, compress);
      if (!compress) {
        EXPECT_LT(delta.size(), c.most);
      }
      Bytes out;
      EXPECT_EQ(Decode(delta, c.source, out), "");
      EXPECT_TRUE(out == c.target);
    }
  }
}

TEST(Vcdiff, ThePatchIsTheSameForAnyNumberOfThreads) {
  // The target here has 123 sectors, 289296 bytes, more than four windows of 65536, so there is
  // work to divide among threads; what is compared is the whole compressed patch.
  const Case c = Cases().back();
  EXPECT_EQ(Encode(c.source, c.target, true, 1), Encode(c.source, c.target, true, 8));
}

TEST(Vcdiff, Xdelta3AppliesOurPatchesAndWeApplyItsOwn) {
  if (!PatchOracles::Available()) GTEST_SKIP() << "xdelta3 and python3 run in the native build";
  TempFolder dir;
  for (const Case& c : Cases()) {
    for (bool compress : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (compress ? ", LZMA" : ", plain"));
      SaveBytes("source", c.source);
      SaveBytes("target", c.target);
      const std::string delta = Encode(c.source, c.target, compress);
      dir.Write("ours.xdelta", delta);
      // The file out is written again for each patch, so a failed run must stop the test before an
      // earlier case's file is compared.
      ASSERT_EQ(PatchOracles::Xdelta3Decode("source", "ours.xdelta", "out"), 0);
      EXPECT_TRUE(ReadBytes("out") == c.target);
    }
    SCOPED_TRACE(std::string(c.name) + ", xdelta3's patch");
    ASSERT_EQ(PatchOracles::Xdelta3Encode("source", "target", "theirs.xdelta"), 0);
    const Bytes theirs = ReadBytes("theirs.xdelta");
    Bytes out;
    EXPECT_EQ(Decode(std::string(theirs.begin(), theirs.end()), c.source, out), "");
    EXPECT_TRUE(out == c.target);
  }
}

TEST(Vcdiff, APatchOfAnotherOriginalOrDamagedIsRefused) {
  const Case c = Cases().back();
  Bytes other = c.source;
  // One flipped bit keeps the size, so only a check of the contents can tell. Byte 5000 is in the
  // third sector, among the first 40, which the target shares with the source.
  other[5000] ^= 1;
  Bytes out;
  const std::string delta = Encode(c.source, c.target, true);
  if (patch::CompressionAvailable()) { // a plain patch carries no check of its windows
    EXPECT_NE(Decode(delta, other, out), "") << "the window's Adler-32 tells another original";
  }
  EXPECT_NE(Decode(delta.substr(0, delta.size() - 3), c.source, out), "");
  // The format's magic is these letters with their high bits set, so plain ASCII is refused at the
  // header.
  EXPECT_EQ(Decode("VCD?", c.source, out), "not a VCDIFF patch");
  EXPECT_NE(Decode(delta, Slice(c.source, 0, 1000), out), "") << "copies past the original's end";
}

} // namespace
} // namespace vellisk::testing
