/*
 * Recognises the names Windows reserves for devices by the part before the first dot, ignoring
 * ASCII case: "com1.txt" matches, "COM0" and "COM10" do not.
 */
#include "tools/system/tool_system.h"

namespace vellisk::toolsystem {

bool IsDeviceName(const std::string& name) {
  std::string stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back(); // "AUX .DAT" is AUX too
  for (char& c : stem)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
         stem[3] >= '1' && stem[3] <= '9';
}

} // namespace vellisk::toolsystem
