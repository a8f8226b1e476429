// Hidden child processes and the two file dialogs.
#pragma once
#include <string>

namespace vellisk {

// Starts the command line as a hidden child and returns at once: nonzero when it was created.
int LaunchHidden(const std::string& commandLine);

// OFN_DONTADDTORECENT | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST
inline constexpr unsigned long kOpenDialogFlags = 0x02081800;
// OFN_DONTADDTORECENT | OFN_EXPLORER | OFN_PATHMUSTEXIST; no overwrite prompt
inline constexpr unsigned long kSaveDialogFlags = 0x02080800;
// The save dialog's one filter pair, double-zero terminated.
inline constexpr char kSaveFilter[] = "Sony PSone File (*.XA;*.XAS;*.STR;*.DAT)\0*.*\0";

// The chosen path, or an empty string when the dialog was cancelled.
std::string AskOpenFile(const char* defaultExtension, const char* filter);
std::string AskSaveFile();

} // namespace vellisk
