/*
 * Passes each dropped path to IdentifyExecutable, with the wait texts on the status bar meanwhile.
 */
#include "shell/window/main_window.h"

#include "layout/identify.h"
#include "shell/window/window_utils.h"

#include <shellapi.h>

#include <vector>

namespace vellisk {

namespace {
constexpr UINT kCountFiles = 0xFFFFFFFF;
}

LRESULT OnDropFiles(HDROP drop) {
  ShowStatus(kDropTexts);
  const UINT count = DragQueryFileA(drop, kCountFiles, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileA(drop, i, nullptr, 0);
    if (length == 0) continue;
    // The queried length leaves out the terminating zero, hence one more byte.
    std::vector<char> path(length + 1);
    if (DragQueryFileA(drop, i, path.data(), length + 1)) IdentifyExecutable(path.data());
  }
  // Frees the drop's memory, so it must follow the last query.
  DragFinish(drop);
  ShowStatus(kIdleTexts);
  return 0;
}

} // namespace vellisk
