#include "shell/app_main.h"

#include "builder/batch_mode.h"
#include "platform/boxes.h"
#include "platform/system_facts.h"
#include "shell/startup.h"

namespace vellisk {

int AppMain(const AppStart& start) {
  if (!platform::InitCommonControls()) {
    platform::ShowBox("InitCommonControlsEx()", "System Error!");
    return 0;
  }
  InitializeGlobals();
  // Batch mode ends with 1 when a step failed, so that a script or a shell sees it; the window
  // ends with 0 whatever its commands did.
  if (!start.commandLine.empty()) return RunBatch(start.commandLine.c_str());
  RunWindowMode(start.instance, start.showCode);
  return 0;
}

} // namespace vellisk
