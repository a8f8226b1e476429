#include "layout/identify.h"

#include "layout/file_list.h"
#include "layout/records.h"
#include "support/format.h"
#include "support/messages.h"
#include "support/paths.h"

namespace vellisk {

namespace {

// The boot executables whose games have a built-in profile, in the order they are compared.
constexpr const char* kSupportedExecutables[] = {
    "SLPM_800.27", "SLPS_002.22", "SLPS_009.98", "SLPS_015.12", "SLUS_001.70", "SLUS_005.51",
    "SLES_009.70", "SLES_009.71", "SLUS_007.47", "SLPS_009.99", "SLPS_012.22", "SLPS_012.23",
    "SLPS_015.10", "SLPS_015.11", "SLUS_900.09", "SLUS_004.21", "SLUS_005.92", "SLUS_007.48",
    "SLUS_007.56", "SLPM_804.85", "SLPS_023.00", "SLUS_900.64", "SLUS_009.23",
};

// Every game that boots through the generic name looks alike from outside.
constexpr const char* kGenericExecutable = "PSX.EXE";

bool IsSupported(const std::string& joined) {
  for (const char* name : kSupportedExecutables)
    if (joined == name) return true;
  return false;
}

} // namespace

void IdentifyExecutable(const char* fullPath) {
  const std::string name = NameOf(fullPath);
  const char* extension = ExtensionOf(fullPath);
  const std::string joined = FormatString("%s.%s", name.c_str(), extension);
  if (IsSupported(joined)) {
    // The dropped file only names the game: the file list of the current directory says what
    // to patch.
    const std::string fileList = FormatString("%s", ".\\filelist.txt");
    UpdateEXE(fileList.c_str(), *gLayoutSession);
    return;
  }
  if (joined == kGenericExecutable) {
    ShowMessage(kProductCaption, "Use the menu to identify %s.", joined.c_str());
    return;
  }
  ShowMessage(kProductCaption, "%s.%s is unsupported.", name.c_str(), extension);
}

} // namespace vellisk
