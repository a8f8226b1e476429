// Folders: the current directory, the program file, folder chains and folder listings.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace vellisk::platform {

// The process's current directory without a trailing separator, in application (backslash) form.
std::string CurrentDirectory();

// Full path of the running program file, in application form.
std::string ProgramFilePath();

// True when the path counts as one with a drive: on Windows it holds a colon; on posix a path that
// begins with a separator counts too.
bool HasDrive(const std::string& path);

// Creates the folder and every missing folder above it (SHCreateDirectoryExA); existing folders
// are left alone and failures are not reported.
void CreateFolderChain(const std::string& folder);

struct FolderEntry {
  std::string name; // as the file system lists it, "." and ".." included where it lists them
  bool isDirectory = false;
};

// Lists a pattern of the form "<folder>\*" in the order Windows gives on NTFS (names compared
// ordinally after upper-casing; the posix layer sorts so). Empty when the listing cannot begin.
std::optional<std::vector<FolderEntry>> ListFolder(const std::string& pattern);

// What identifies the folder that a path names: the same for every path that reaches it (another
// spelling, a link, a junction), different for every other folder. Empty when the path names no
// folder that can be asked.
std::optional<std::string> FolderIdentity(const std::string& folder);

// The system's last-error code that a complete listing leaves (no more files).
unsigned long ListingEndCode();

} // namespace vellisk::platform
