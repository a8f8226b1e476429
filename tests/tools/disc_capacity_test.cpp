// How long a disc may be: the last address, 99:59:74, holds the lead-out's end, and a track past
// 80 minutes is built with a warning.
#include "tools/buildcd/disc_capacity.h"

#include <gtest/gtest.h>

namespace vellisk::buildcd {
namespace {

// An address is 75 sectors to the second and starts 150 sectors ahead of the track's data. Case
// two: 449701 + 150 = 449851, or 99:58:01, and 150 sectors of lead-out end at 450001, or
// 100:00:01. The end is the sector after the last, so 450000 still fits. Without a LeadOut one
// sector is counted, which makes 449849 the longest volume.
TEST(DiscCapacity, TheLeadOutEndsByTheLastAddress) {
  struct Case {
    const char* what;
    uint32_t volume, empty, postGap, leadOut;
    std::string message; // empty: accepted
  };
  const std::string past =
      ", past 99:59:74, the last address that a disc's two minute digits carry";
  const Case cases[] = {
      {"lead-out ends at 99:59:74", 449550, 0, 150, 150, ""},
      {"one sector more", 449400, 151, 150, 150,
       "d.cti:10: the track of 449701 sectors puts the lead-out at 99:58:01 and its end at 100:00:01" +
           past},
      {"no LeadOut: its start is the last address", 449849, 0, 0, 0, ""},
      {"no LeadOut: its start at 100:00:00", 449850, 0, 0, 0,
       "d.cti:10: the track of 449850 sectors puts the lead-out at 100:00:00 and its end at 100:00:01" +
           past},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DiscDescription disc;
    disc.trackOrigin = {"d.cti", 10};
    disc.emptySectors = c.empty;
    disc.postGapSectors = c.postGap;
    disc.leadOutSectors = c.leadOut;
    try {
      CheckDiscAddresses(disc, c.volume);
      EXPECT_EQ(c.message, "");
    } catch (const DescriptionError& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

TEST(DiscCapacity, ATrackPastEightyMinutesIsWarnedOf) {
  cdxa::ImageFacts facts;
  facts.pauseSectors = 150;
  // Pause and data together make exactly 360000 sectors, 80 × 60 × 75, which still passes without
  // a warning.
  facts.sectorCount = 360000 - 150;
  EXPECT_EQ(LengthWarning(facts), "");
  // With the pause 410479 sectors: 5473 seconds and 4 sectors, hence 91:13:04.
  facts.sectorCount = 410329; // 91 minutes
  EXPECT_EQ(
      LengthWarning(facts),
      "warning: the track runs to 91:13:04, past the 80 minutes (360000 sectors) that the longest recordable "
      "discs hold; the image was built, but a writer or a drive may refuse it");
}

} // namespace
} // namespace vellisk::buildcd
