/*
 * Words the message for a data file that could not be opened; a fault with no text of its own
 * reads as a plain failure to open.
 */
#include "tools/system/tool_system.h"

namespace vellisk::toolsystem {

std::string DataFileProblem(DataFileFault fault, const std::string& shown) {
  switch (fault) {
  case DataFileFault::Folder: return "\"" + shown + "\" is a folder, not a file";
  case DataFileFault::NotAFile:
    return "\"" + shown + "\" is not a regular file but a FIFO or a device";
  case DataFileFault::CannotOpen:
  case DataFileFault::None: break;
  }
  return "cannot open \"" + shown + "\"";
}

} // namespace vellisk::toolsystem
