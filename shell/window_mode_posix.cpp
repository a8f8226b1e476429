// Without a window system an empty command line only explains batch mode.
#include "builder/batch_mode.h"
#include "shell/app_main.h"

#include <cstdio>

namespace vellisk {

int RunWindowMode(void*, int) {
  std::fprintf(stderr, "vellisk: no window system here\n%s\n", kBatchUsage);
  return 0;
}

} // namespace vellisk
