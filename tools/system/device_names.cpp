/*
 * Hands the question of device names on to discrules.
 */
#include "tools/system/tool_system.h"

#include "discrules/device_names.h"

namespace vellisk::toolsystem {

bool IsDeviceName(const std::string& name) { return discrules::IsDeviceName(name); }

} // namespace vellisk::toolsystem
