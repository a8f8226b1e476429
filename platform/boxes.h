// Message boxes: the system's standard box with no owner window, one OK button and no icon.
#pragma once
#include <string>

namespace vellisk::platform {

// Shows the box and returns when it has been closed (the posix layer writes one line to
// standard error instead and returns at once). Both write the box as a line to standard error.
void ShowBox(const std::string& caption, const std::string& text);

// The box as one line on standard error: the caption, a colon and a blank, then the text; with an
// empty caption the text alone.
void WriteBoxLine(const std::string& caption, const std::string& text);

} // namespace vellisk::platform
