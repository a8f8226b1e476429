/*
 * The bytes go to a sibling ending in ".partial", which takes the final name only once they are
 * all written. On either failure the sibling is deleted, and the message names the final path.
 */
#include "tools/patch/result_file.h"

#include "tools/system/tool_system.h"

#include <cstdio>

namespace vellisk::patch {

std::string WriteResult(const std::string& path, std::string_view bytes) {
  const std::string temporary = path + ".partial";
  toolsystem::RemovedOnInterrupt removed({temporary});
  if (toolsystem::WriteWholeFile(temporary, bytes) != toolsystem::FileWrite::Done) {
    std::remove(temporary.c_str());
    return "cannot write \"" + path + "\"";
  }
  if (!toolsystem::ReplaceWith(temporary, path)) {
    std::remove(temporary.c_str());
    return "cannot replace \"" + path + "\"";
  }
  return "";
}

} // namespace vellisk::patch
