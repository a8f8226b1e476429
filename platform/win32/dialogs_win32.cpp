/*
 * Shows the system's open and save dialogs and returns the path left in a local buffer. Both build
 * their record through MakeRecord and differ only in the call made.
 */
#include "platform/dialogs.h"

#include <windows.h>
#include <commdlg.h>

namespace vellisk::platform {

static_assert(sizeof(OPENFILENAMEA) == 88, "the open-file record of 32-bit Windows");

namespace {

// The record only points at path and the request's strings, so these must outlive the dialog call.
OPENFILENAMEA MakeRecord(const FileDialogRequest& request, char* path) {
  OPENFILENAMEA record{};
  record.lStructSize = sizeof(record);
  record.hwndOwner = nullptr;
  record.lpstrFilter = request.filter;
  record.nFilterIndex = 1;
  record.lpstrFile = path;
  record.nMaxFile = kDialogPathSize;
  record.lpstrDefExt = request.defaultExtension;
  record.Flags = request.flags;
  return record;
}

} // namespace

std::string RunOpenDialog(const FileDialogRequest& request) {
  char path[kDialogPathSize] = {};
  OPENFILENAMEA record = MakeRecord(request, path);
  GetOpenFileNameA(&record);
  // Bounds the text, since the return reads up to a terminator.
  path[kDialogPathSize - 1] = '\0';
  return path;
}

std::string RunSaveDialog(const FileDialogRequest& request) {
  char path[kDialogPathSize] = {};
  OPENFILENAMEA record = MakeRecord(request, path);
  GetSaveFileNameA(&record);
  path[kDialogPathSize - 1] = '\0';
  return path;
}

} // namespace vellisk::platform
