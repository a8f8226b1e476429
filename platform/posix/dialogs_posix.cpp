#include "platform/dialogs.h"

namespace vellisk::platform {

// There is no window system to ask: the dialog counts as cancelled.
std::string RunOpenDialog(const FileDialogRequest&) { return {}; }
std::string RunSaveDialog(const FileDialogRequest&) { return {}; }

} // namespace vellisk::platform
