/*
 * Starts real child processes through StartHidden and judges them by the files they leave. The
 * children run on their own, so StartHidden's result only tells whether a start succeeded;
 * WaitForText then polls for the output. The probe program writes down the words it was given,
 * which shows both how the command line was split and in what order a script ran.
 */
#include "platform/folders.h"
#include "platform/process.h"
#include "tests/harness/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace vellisk {
namespace {

using testing::TempFolder;
namespace fs = std::filesystem;

// The probe stands beside the test program.
std::string ProbePath() {
  const std::string self = platform::ProgramFilePath();
  return self.substr(0, self.rfind('\\')) + "\\touch_probe.exe";
}

// The child runs on its own; wait (bounded) until what it writes is there.
std::string WaitForText(const fs::path& file, const std::string& expected) {
  // Up to 400 tries 25 ms apart, about ten seconds. A file not there yet reads as empty, a
  // half-written one fails the full comparison, and the last text read is returned so that a
  // failure shows it.
  std::string text;
  for (int i = 0; i < 400; ++i) {
    std::ifstream in(file, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
    if (text == expected) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return text;
}

TEST(Process, AProgramThatDoesNotExistIsNotStarted) {
  TempFolder dir;
  EXPECT_FALSE(platform::StartHidden(".\\no-such-program.exe x"));
  EXPECT_FALSE(platform::StartHidden(".\\no-such-script.bat"));
  EXPECT_FALSE(platform::StartHidden(""));
}

TEST(Process, StartsTheNamedProgramWithItsWords) {
  TempFolder dir;
  // The quoted pair stays one word, and the backslash before the quote makes that quote part of
  // the last word.
  const std::string line = "\"" + ProbePath() + "\" out.txt one \"two words\" a\\\"b";
  ASSERT_TRUE(platform::StartHidden(line));
  EXPECT_EQ(WaitForText(dir.path() / "out.txt", "one\ntwo words\na\"b\n"),
            "one\ntwo words\na\"b\n");
}

TEST(Process, AScriptRunsItsLinesInOrderInTheCurrentDirectory) {
  TempFolder dir;
  const std::string probe = ProbePath();
  dir.Write("gone.txt", "x");
  dir.Write("run.bat", probe +
                           " log.txt first\r\n"
                           "del .\\gone.txt\r\n"
                           "\r\n" +
                           probe +
                           " log.txt second\r\n"
                           "del .\\run.bat\r\n");
  ASSERT_TRUE(platform::StartHidden(dir.AppPath() + "\\run.bat"));
  EXPECT_EQ(WaitForText(dir.path() / "log.txt", "first\nsecond\n"), "first\nsecond\n");
  // The script deletes itself after writing its last log line, so the log can be complete while
  // run.bat still exists.
  for (int i = 0; i < 200 && fs::exists(dir.path() / "run.bat"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_FALSE(fs::exists(dir.path() / "gone.txt"));
  EXPECT_FALSE(fs::exists(dir.path() / "run.bat"));
}

} // namespace
} // namespace vellisk
