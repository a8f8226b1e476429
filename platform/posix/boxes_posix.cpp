#include "platform/boxes.h"

namespace vellisk::platform {

// No window system: the line alone, and no wait.
void ShowBox(const std::string& caption, const std::string& text) { WriteBoxLine(caption, text); }

} // namespace vellisk::platform
