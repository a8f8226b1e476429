// The buildcd program: its command line, progress and closing report.
#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace vellisk::buildcd {

// `arguments` without the program name. Returns the exit status: 0 after a complete build, 1 after
// the usage text or an error. A build's messages go to disc.log in the current directory as well,
// which each build starts anew.
int RunBuildcd(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

} // namespace vellisk::buildcd
