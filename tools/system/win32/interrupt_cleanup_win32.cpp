/*
 * Defines the class with empty bodies, so the paths are ignored.
 */
#include "tools/system/tool_system.h"

namespace vellisk::toolsystem {

RemovedOnInterrupt::RemovedOnInterrupt(const std::vector<std::string>&) {}

RemovedOnInterrupt::~RemovedOnInterrupt() {}

} // namespace vellisk::toolsystem
