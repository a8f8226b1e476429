// Runs the real vellisk program and collects the message boxes it shows: on a window system
// through the box watcher, which answers them; elsewhere from the box lines on standard error.
#pragma once
#include "tests/harness/recording_ui.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vellisk::testing {

struct ProgramRun {
  bool finished = false; // ended on its own within the time allowed
  int exitCode = -1;
  std::vector<Box> boxes;
  std::string output; // what it wrote to standard output, line ends as "\n"
};

// `program` started with `arguments` after its name, with `folder` as current directory.
ProgramRun RunProgram(const std::filesystem::path& program, const std::string& arguments,
                      const std::filesystem::path& folder);

// The build tree's folder of this test program ("tests" under build/<preset>).
std::filesystem::path TestProgramFolder();

// Why the run cannot be made here (no display for the boxes); empty when it can.
std::string MissingPrerequisite();

} // namespace vellisk::testing
