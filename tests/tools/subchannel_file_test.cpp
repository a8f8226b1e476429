// The sub-channel files of dumps read as the emulators read them: .sbi with its three entry types,
// .lsd of 15-byte entries; a file cut short or of another kind is named with what is wrong.
#include "tools/cdxa/subchannel_file.h"

#include <gtest/gtest.h>

namespace vellisk::cdxa {
namespace {

TEST(SubchannelFile, ReadsTheSectorsOfBothForms) {
  // 00:02:16 is sector 16; 01:00:00 is sector 4350; 00:03:00 is sector 75.
  const std::vector<uint8_t> sbi = {'S', 'B', 'I', 0,    0x00, 0x02, 0x16, 1,    1,    2,    3,
                                    4,   5,   6,   7,    8,    9,    10,   0x01, 0x00, 0x00, 2,
                                    1,   2,   3,   0x00, 0x03, 0x00, 3,    1,    2,    3};
  SubchannelFile file;
  std::string problem;
  ASSERT_TRUE(ReadSubchannelFile(sbi, SubchannelForm::Sbi, file, problem)) << problem;
  EXPECT_EQ(file.sectors, (std::vector<uint32_t>{16, 75, 4350}));
  std::vector<uint8_t> lsd = {0x00, 0x02, 0x16};
  lsd.resize(15, 0xAA);
  lsd.insert(lsd.end(), {0x10, 0x59, 0x74});
  lsd.resize(30, 0xBB);
  ASSERT_TRUE(ReadSubchannelFile(lsd, SubchannelForm::Lsd, file, problem)) << problem;
  EXPECT_EQ(file.sectors, (std::vector<uint32_t>{16, (10 * 60 + 59) * 75 + 74 - 150}));
  EXPECT_EQ(DiscTimeOf(16), "00:02:16");
}

TEST(SubchannelFile, NamesWhatIsWrong) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    SubchannelForm form;
    const char* problem;
  };
  const Case cases[] = {
      {"no header", {'S', 'B', 'X', 0}, SubchannelForm::Sbi, "it does not begin with \"SBI\""},
      {"a type of its own",
       {'S', 'B', 'I', 0, 0, 2, 0x16, 4},
       SubchannelForm::Sbi,
       "type 4 at byte 7 is none of 1, 2 and 3"},
      {"cut short",
       {'S', 'B', 'I', 0, 0, 2, 0x16, 2, 1, 2},
       SubchannelForm::Sbi,
       "it is cut short after 0 sectors"},
      {"no BCD",
       {'S', 'B', 'I', 0, 0, 0x2A, 0x16, 2, 1, 2, 3},
       SubchannelForm::Sbi,
       "the disc time at byte 4 is no BCD time of a sector after 00:02:00"},
      {"in the pause",
       {'S', 'B', 'I', 0, 0, 0x01, 0x00, 2, 1, 2, 3},
       SubchannelForm::Sbi,
       "the disc time at byte 4 is no BCD time"},
      {"empty", {'S', 'B', 'I', 0}, SubchannelForm::Sbi, "it names no sector"},
      {"lsd cut short",
       {0x00, 0x02, 0x16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x02, 0x17, 0, 0},
       SubchannelForm::Lsd,
       "it is cut short after 1 sectors"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SubchannelFile file;
    std::string problem;
    EXPECT_FALSE(ReadSubchannelFile(c.bytes, c.form, file, problem));
    EXPECT_EQ(problem.find(c.problem), 0u) << problem;
  }
}

} // namespace
} // namespace vellisk::cdxa
