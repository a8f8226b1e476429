/*
 * Runs OsNameFor over a table of system facts and compares the name it gives, or the absence of
 * one. Product type counts as well as version: 6.0 is Windows Vista for type 1 but Windows Server
 * 2008 for type 2.
 */
#include "shell/os_name.h"

#include <gtest/gtest.h>

namespace vellisk {
namespace {

struct OsCase {
  OsFacts facts;
  const char* name; // nullptr: no name
};

// Rows without a name matter as much as the others: an unlisted version such as 6.2, or product
// type 0 or 4, must give nothing, not the nearest match.
const OsCase kCases[] = {
    {{1, 5, 0, 0, false, 0}, "Windows 2000"},
    {{1, 5, 1, 0, false, 0}, "Windows XP"},
    {{1, 5, 2, 9, false, 0}, "Windows XP Professional x64 Edition"},
    {{1, 5, 2, 0, false, 0}, nullptr},      // 5.2 workstation on another processor
    {{1, 5, 1, 9, false, 0}, "Windows XP"}, // the exact row comes first
    {{1, 6, 0, 0, false, 0}, "Windows Vista"},
    {{1, 6, 1, 9, false, 0}, "Windows 7"},
    {{1, 6, 2, 9, false, 0}, nullptr},
    {{1, 10, 0, 9, false, 0}, nullptr},
    {{2, 5, 2, 0, false, 0}, "Windows Server 2003"},
    {{3, 5, 7, 0, true, 0x8000}, "Windows Home Server"},
    {{3, 5, 2, 0, true, 0x0010}, "Windows Server 2003 R2"},
    {{2, 6, 0, 0, false, 0}, "Windows Server 2008"},
    {{3, 6, 1, 9, true, 0}, "Windows Server 2008 R2"},
    {{0, 5, 1, 0, false, 0}, nullptr},
    {{4, 6, 0, 0, false, 0}, nullptr},
    {{3, 4, 0, 0, false, 0}, nullptr},
};

TEST(OsName, FirstMatchingRowOfTheTable) {
  for (const OsCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << int(c.facts.productType) << " " << c.facts.major << "."
                                    << c.facts.minor << " arch " << c.facts.architecture);
    const auto name = OsNameFor(c.facts);
    if (c.name) {
      // Stops here when there is no name, since the next line dereferences it.
      ASSERT_TRUE(name);
      EXPECT_EQ(*name, c.name);
    } else {
      EXPECT_FALSE(name);
    }
  }
}

} // namespace
} // namespace vellisk
