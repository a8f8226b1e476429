// Message boxes: the system's standard box with no owner window, one OK button and no icon.
#pragma once
#include <string>

namespace vellisk::platform {

// Shows the box and returns when it has been closed (the posix layer writes one line to
// standard error instead and returns at once).
void ShowBox(const std::string& caption, const std::string& text);

} // namespace vellisk::platform
