// libcdio's programs as the tests run them: a command's output, and cd-info's or iso-info's
// listing of a volume.
#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace vellisk::testing {

// Runs a shell command, returns its output and its status; a missing program shows as a status
// of 127 (scripts/bootstrap installs libcdio-utils).
std::string RunTool(const std::string& command, int& status);

struct Listed {
  uint32_t start = 0;
  uint32_t size = 0;
  std::string attributes; // "--i21xrxrxr"
};

// Every entry below the root by lower-case path ("/movie/intro.str"), "." and ".." left out.
std::map<std::string, Listed> ParseListing(const std::string& text);

std::string Lower(std::string text);

} // namespace vellisk::testing
