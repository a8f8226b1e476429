// Batch mode: the command line as a short keyword script.
#pragma once
#include <string>

namespace vellisk {

struct LayoutSession;

// Examines word positions 0 to 19 as keywords AREA, BASE, BUILD, XA and HOL. Returns 0.
int RunBatch(const char* commandLine);

// Sets Region from "JP", "NA" or "EU" (the text is upper-cased in place); 0 for anything else.
int SetArea(LayoutSession& session, std::string& text);

} // namespace vellisk
