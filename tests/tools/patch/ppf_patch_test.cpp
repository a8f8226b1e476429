// PPF 3.0: our writer's patches applied by our reader and, in the native build, by the tests'
// own applier in Python; the block check refuses another image.
#include "tests/harness/temp_folder.h"
#include "tests/tools/disc_fixture.h"
#include "tests/tools/patch/patch_oracles.h"
#include "tools/patch/ppf_patch.h"

#include <gtest/gtest.h>

namespace vellisk::testing {
namespace {

using Bytes = std::vector<uint8_t>;

struct Change {
  size_t at, size;
};

TEST(Ppf, OurReaderAndAnIndependentApplierMakeTheRebuiltImage) {
  const Bytes original = Pattern(100000, 1);
  // The third case leaves five equal bytes, 5003 to 5007, between its changes. The fourth needs
  // several records, since a record's length is one byte: 1000 bytes take at least four of up to
  // 255. The last changes bytes of the checked block, which must be taken from the original, or
  // the patch would refuse the very image it is made for.
  struct Case {
    const char* name;
    std::vector<Change> changes;
  } cases[] = {
      {"unchanged", {}},
      {"one byte, first and last", {{0, 1}, {99999, 1}}},
      {"changes closer than a record's head, one record", {{5000, 3}, {5008, 2}}},
      {"a change longer than a record", {{20000, 1000}}},
      {"in the block check", {{0x9320 + 10, 4}}},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes rebuilt = original;
    // XOR with a nonzero value changes every byte of the run: {5008, 2} touches 5008 and 5009.
    for (const Change& change : c.changes)
      for (size_t i = 0; i < change.size; ++i) rebuilt[change.at + i] ^= 0x5A;
    const std::string ppf = patch::MakePpf(original.data(), rebuilt.data(), original.size(), "A test");
    EXPECT_EQ(ppf.substr(0, 5), "PPF30");
    // The description fills 50 bytes: 6 characters and 44 spaces.
    EXPECT_EQ(ppf.substr(6, 50), "A test" + std::string(44, ' '));
    Bytes image = original;
    EXPECT_EQ(patch::ApplyPpf(ppf, image), "");
    EXPECT_TRUE(image == rebuilt);
    // The check without a copy agrees, and tells another image by any byte, changed or not.
    EXPECT_EQ(patch::CheckPpf(ppf, original.data(), rebuilt.data(), original.size()), "");
    // 5009 ends the third case's second change and 20500 lies inside the fourth's; 0 and 99999 are
    // the two changes of the second case. Elsewhere these bytes are unchanged ones.
    for (size_t at : {size_t(0), size_t(5009), size_t(20500), size_t(99999)}) {
      Bytes other = rebuilt;
      other[at] ^= 0x01;
      EXPECT_NE(patch::CheckPpf(ppf, original.data(), other.data(), original.size()), "") << at;
    }
    if (PatchOracles::Available()) {
      SaveBytes("image.bin", original);
      dir.Write("patch.ppf", ppf);
      EXPECT_EQ(PatchOracles::ApplyPpf("image.bin", "patch.ppf"), 0);
      EXPECT_TRUE(ReadBytes("image.bin") == rebuilt);
    }
  }
}

TEST(Ppf, AnotherImageIsRefusedByTheBlockCheckAndLeftAsItWas) {
  const Bytes original = Pattern(0x9320 + 4096, 2);
  Bytes rebuilt = original;
  rebuilt[100] ^= 1;
  const std::string ppf = patch::MakePpf(original.data(), rebuilt.data(), original.size(), "");
  Bytes other = original;
  // The check covers 1024 bytes from 0x9320, so offset 1000 falls inside it, while the rebuilt
  // byte at 100 lies outside.
  other[0x9320 + 1000] ^= 1;
  const Bytes before = other;
  EXPECT_NE(patch::ApplyPpf(ppf, other).find("block check"), std::string::npos);
  EXPECT_TRUE(other == before);
  if (PatchOracles::Available()) {
    TempFolder dir;
    SaveBytes("other.bin", before);
    dir.Write("patch.ppf", ppf);
    EXPECT_EQ(PatchOracles::ApplyPpf("other.bin", "patch.ppf"), 2);
  }
  // An image too short for the block check gets a patch without one.
  const Bytes small = Pattern(1000, 3);
  // Equal images give no records, so the patch is as long as the header only if no block is stored
  // either.
  EXPECT_EQ(patch::MakePpf(small.data(), small.data(), small.size(), "").size(), patch::kPpfHeaderSize);
}

TEST(Ppf, ARecordPastTheImageIsRefused) {
  const Bytes original = Pattern(1000, 4);
  Bytes rebuilt = original;
  rebuilt[999] ^= 1;
  // 1000 bytes are too few for a block check, so the refusal comes from the record itself: it
  // writes offset 999 in an image of 500 bytes.
  const std::string ppf = patch::MakePpf(original.data(), rebuilt.data(), original.size(), "");
  Bytes shorter = Pattern(500, 4);
  EXPECT_NE(patch::ApplyPpf(ppf, shorter).find("past the image"), std::string::npos);
  EXPECT_NE(patch::ApplyPpf(ppf.substr(0, ppf.size() - 1), shorter), "");
}

} // namespace
} // namespace vellisk::testing
