/*
 * Runs xdelta3 and the Python applier through the shell, each path quoted, and hands back the exit
 * status; one probe per process tells whether both programs can be run.
 */
#include "tests/tools/patch/patch_oracles.h"

#include <sys/wait.h>

#include <cstdlib>

namespace vellisk::testing {
namespace {

// A quote inside the word closes the quoting, is escaped and reopens it: it's becomes 'it'\''s'.
std::string Quoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A command that did not exit normally gives -1, which no exit status can equal. In a chain the
// added redirection binds to the last command only.
int Run(const std::string& command) {
  const int status = std::system((command + " 2>/dev/null").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

bool PatchOracles::Available() {
  static const bool there = Run("xdelta3 -V >/dev/null 2>&1 && python3 -c ''") == 0;
  return there;
}

int PatchOracles::Xdelta3Decode(const std::string& source, const std::string& patch,
                                const std::string& out) {
  return Run("xdelta3 -d -f -s " + Quoted(source) + " " + Quoted(patch) + " " + Quoted(out));
}

int PatchOracles::Xdelta3Encode(const std::string& source, const std::string& target,
                                const std::string& out) {
  return Run("xdelta3 -e -f -s " + Quoted(source) + " " + Quoted(target) + " " + Quoted(out));
}

int PatchOracles::ApplyPpf(const std::string& image, const std::string& patch) {
  return Run("python3 " + Quoted(VELLISK_PPF_APPLIER) + " " + Quoted(image) + " " + Quoted(patch));
}

} // namespace vellisk::testing
