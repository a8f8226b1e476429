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
  if (!start.commandLine.empty()) {
    RunBatch(start.commandLine.c_str());
    return 0;
  }
  RunWindowMode(start.instance, start.showCode);
  return 0;
}

} // namespace vellisk
