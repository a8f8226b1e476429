/*
 * Thin wrappers that pass child starts and dialog requests to the platform layer.
 */
#include "support/launch.h"

#include "platform/dialogs.h"
#include "platform/process.h"

namespace vellisk {

int LaunchHidden(const std::string& commandLine) {
  return platform::StartHidden(commandLine) ? 1 : 0;
}

std::string AskOpenFile(const char* defaultExtension, const char* filter) {
  platform::FileDialogRequest request;
  request.filter = filter;
  request.defaultExtension = defaultExtension;
  request.flags = kOpenDialogFlags;
  return platform::RunOpenDialog(request);
}

std::string AskSaveFile() {
  platform::FileDialogRequest request;
  request.filter = kSaveFilter;
  request.defaultExtension = "XA";
  // Unlike the open dialog's, these flags require no existing file; without an overwrite prompt,
  // the returned path may name one.
  request.flags = kSaveDialogFlags;
  return platform::RunSaveDialog(request);
}

} // namespace vellisk
