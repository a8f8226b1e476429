// Recognition of a dropped boot executable by its name.
#pragma once

namespace vellisk {

// A supported name applies ".\filelist.txt" with UpdateEXE; others get a message.
void IdentifyExecutable(const char* fullPath);

} // namespace vellisk
