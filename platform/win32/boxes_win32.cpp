#include "platform/boxes.h"

#include <windows.h>

namespace vellisk::platform {

void ShowBox(const std::string& caption, const std::string& text) {
  MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK);
}

} // namespace vellisk::platform
