// Without a window system an empty command line only explains batch mode.
#include "shell/app_main.h"

#include <cstdio>

namespace vellisk {

int RunWindowMode(void*, int) {
  std::fputs(
      "vellisk: no window system here; run a batch command line, for example\n"
      "  vellisk AREA NA BASE 23 HOL .\\filelist.txt BUILD\n"
      "keywords: AREA JP|NA|EU, BASE <sector>, HOL <file list>, BUILD, XA <input> <output>\n",
      stderr);
  return 0;
}

} // namespace vellisk
