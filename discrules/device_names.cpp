/*
 * Finds the first path part that is a device's name and rebuilds the path in long form, the head
 * before it made absolute by the caller's function.
 */
#include "discrules/device_names.h"

#include <vector>

namespace vellisk::discrules {

namespace {

std::vector<std::string> PartsOf(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  // The added backslash closes the last part: "disc\AUX.DAT" gives "disc" and "AUX.DAT".
  for (char c : path + "\\") {
    if (c != '\\' && c != '/') {
      part += c;
    } else {
      parts.push_back(part);
      part.clear();
    }
  }
  return parts;
}

} // namespace

bool IsDeviceName(const std::string& name) {
  std::string stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  // The size test comes first, so stem[3] exists; COM10 and COM0 are ordinary names.
  return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
         stem[3] >= '1' && stem[3] <= '9';
}

std::string DeviceSafeForm(
    const std::string& path,
    const std::function<std::optional<std::string>(const std::string&)>& fullPathOf) {
  if (path.rfind("\\\\", 0) == 0) return path;
  const std::vector<std::string> parts = PartsOf(path);
  size_t device = 0;
  while (device < parts.size() && !IsDeviceName(parts[device])) ++device;
  if (device == parts.size()) return path;
  std::string head;
  for (size_t i = 0; i < device; ++i) head += parts[i] + "\\";
  // A device's name in the first part leaves no head: the current folder stands in.
  if (head.empty()) head = ".\\";
  const std::optional<std::string> full = fullPathOf(head);
  if (!full) return path;
  std::string result = "\\\\?\\" + *full;
  for (size_t i = device; i < parts.size(); ++i) {
    // Windows does not normalize the long form, so empty parts from doubled separators are dropped
    // here.
    if (parts[i].empty() || parts[i] == ".") continue;
    if (result.back() != '\\') result += '\\';
    result += parts[i];
  }
  return result;
}

} // namespace vellisk::discrules
