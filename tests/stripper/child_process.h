// Runs a real program as a child process for end-to-end tests: its standard output and error go
// to files, its standard input is closed, empty, or a pipe the test types into. One
// implementation per system (child_process_<system>.cpp).
#pragma once
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vellisk::testing {

enum class ChildInput { Closed, Empty, Pipe };

class ChildProcess {
public:
  // Starts `program` with `args` (each reaches it as one argument, empty ones included) in the
  // current folder. Throws std::runtime_error when it cannot be started.
  ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
               ChildInput input, const std::filesystem::path& out_file,
               const std::filesystem::path& err_file);
  // A child that still runs is ended.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Writes to the child's standard input (ChildInput::Pipe only).
  void Type(const std::string& text);
  // The exit status once the child has ended within `limit`; nothing while it still runs.
  std::optional<int> WaitFor(std::chrono::milliseconds limit);

  struct System;

private:
  std::unique_ptr<System> system_;
};

// The folder that holds the running test program.
std::filesystem::path ThisProgramFolder();

} // namespace vellisk::testing
