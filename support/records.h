// The process-wide line reader. It exists once, zero-filled at program start, never freed; the
// session's ReaderLink and the start-up code reach it through the pointer that InitializeGlobals
// sets.
#pragma once

namespace vellisk {

struct LineReader;

extern LineReader* gLineReader;

// The statically allocated instance behind the pointer.
LineReader& LineReaderInstance();

} // namespace vellisk
