// The tools' output files: created or emptied as fopen("wb") would, and the room claimed for them.
#include "tests/harness/temp_folder.h"
#include "tests/tools/disc_fixture.h"
#include "tools/cdxa/output_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace vellisk {
namespace {

using testing::TempFolder;

// What CreateOutputFile gives for a path that names nothing, a longer file, an empty file and a
// folder, then what the file holds after one short write; the claimed room changes no size.
TEST(OutputFile, IsCreatedOrEmptiedAndItsRoomChangesNothingYouCanRead) {
  TempFolder dir;
  dir.Write("longer.bin", std::string(100000, 'x'));
  dir.Write("empty.bin", "");
  std::filesystem::create_directory(dir.path() / "folder");
  struct Case {
    const char* name;
    bool opens;
  };
  for (const Case& c : {Case{"new.bin", true}, Case{"longer.bin", true}, Case{"empty.bin", true},
                        Case{"folder", false}}) {
    SCOPED_TRACE(c.name);
    std::FILE* file = cdxa::CreateOutputFile(c.name);
    ASSERT_EQ(file != nullptr, c.opens);
    if (!file) continue;
    EXPECT_NE(cdxa::ReserveRoom(file, 1 << 20), cdxa::FileRoom::NoRoom);
    EXPECT_EQ(std::fwrite("abc", 1, 3, file), 3u);
    EXPECT_EQ(std::fclose(file), 0);
    EXPECT_EQ(testing::ReadText(c.name), "abc");
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "folder"));
}

} // namespace
} // namespace vellisk
