// The independent appliers the patches are checked with: Debian's xdelta3 and the tests' own PPF
// applier in Python. They run on the native build only; elsewhere Available() is false.
#pragma once
#include <string>

namespace vellisk::testing {

struct PatchOracles {
  static bool Available();
  // `xdelta3 -d -f -s SOURCE PATCH OUT`; its exit status.
  static int Xdelta3Decode(const std::string& source, const std::string& patch, const std::string& out);
  // `xdelta3 -e -f -s SOURCE TARGET OUT` with its defaults; its exit status.
  static int Xdelta3Encode(const std::string& source, const std::string& target, const std::string& out);
  // ppf_apply.py IMAGE PATCH; its exit status (2: the block check refused the image).
  static int ApplyPpf(const std::string& image, const std::string& patch);
};

} // namespace vellisk::testing
