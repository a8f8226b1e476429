// The standard open and save file dialogs, with no owner window.
#pragma once
#include <string>

namespace vellisk::platform {

constexpr int kDialogPathSize = 260; // 259 characters and the terminator

struct FileDialogRequest {
  const char* filter = nullptr; // pairs of description and pattern, double-zero terminated
  const char* defaultExtension = nullptr; // appended when the user types a name without one
  unsigned long flags = 0;                // OFN_* flags of the open-file record
};

// Each returns the chosen path, or an empty string when the user cancelled or the dialog failed.
std::string RunOpenDialog(const FileDialogRequest& request);
std::string RunSaveDialog(const FileDialogRequest& request);

} // namespace vellisk::platform
