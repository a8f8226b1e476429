#include "layout/identify.h"

#include "discrules/game_tables.h"
#include "layout/file_list.h"
#include "layout/records.h"
#include "support/format.h"
#include "support/messages.h"
#include "support/paths.h"

namespace vellisk {

void IdentifyExecutable(const char* fullPath) {
  const std::string name = NameOf(fullPath);
  const char* extension = ExtensionOf(fullPath);
  const std::string joined = FormatString("%s.%s", name.c_str(), extension);
  if (discrules::IsSupportedBootName(joined)) {
    // The dropped file only names the game: the file list of the current directory says what
    // to patch.
    const std::string fileList = FormatString("%s", ".\\filelist.txt");
    UpdateEXE(fileList.c_str(), *gLayoutSession);
    return;
  }
  // Every game that boots through the generic name looks alike from outside.
  if (joined == discrules::kGenericBootName) {
    ShowMessage(kProductCaption, "Use the menu to identify %s.", joined.c_str());
    return;
  }
  ShowMessage(kProductCaption, "%s.%s is unsupported.", name.c_str(), extension);
}

} // namespace vellisk
