// Names that Windows keeps for its devices, and the form of a path through which such a name is
// a file: "disc\AUX.DAT" opens the serial port, "\\?\C:\game\disc\AUX.DAT" the file.
#pragma once
#include <functional>
#include <optional>
#include <string>

namespace vellisk::discrules {

// CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9, in any case, with any extension and with
// blanks before the dot ("aux .dat" is AUX too).
bool IsDeviceName(const std::string& name);

// The path itself when none of its parts is a device's name (or it is in a long, device or
// network form already); otherwise the long form, "\\?\" and the full path of the part before the
// first such name as `fullPathOf` gives it, then the rest as it stands (the long form takes no
// "."). The full path of a device's name would be the device ("\\.\AUX"), so only the head is made
// absolute. The path itself when `fullPathOf` gives nothing.
std::string DeviceSafeForm(
    const std::string& path,
    const std::function<std::optional<std::string>(const std::string&)>& fullPathOf);

} // namespace vellisk::discrules
