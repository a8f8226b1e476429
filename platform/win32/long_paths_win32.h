// The form in which the system opens a path as a file: a part named as a device (AUX.DAT, NUL.BIN,
// a folder PRN) would open the device, so such a path goes to the system in its long form.
#pragma once
#include "discrules/device_names.h"

#include <windows.h>

#include <optional>
#include <string>

namespace vellisk::platform {

inline std::string FilePathForm(const std::string& path) {
  return discrules::DeviceSafeForm(path, [](const std::string& head) -> std::optional<std::string> {
    char full[MAX_PATH + 1];
    const DWORD length = GetFullPathNameA(head.c_str(), sizeof(full), full, nullptr);
    if (length == 0 || length >= sizeof(full)) return std::nullopt;
    return std::string(full, length);
  });
}

inline bool IsLongForm(const std::string& path) { return path.rfind("\\\\?\\", 0) == 0; }

} // namespace vellisk::platform
