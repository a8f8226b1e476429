// Batch mode: the command line as a short keyword script.
#pragma once
#include <string>

namespace vellisk {

struct LayoutSession;

// What a command line without a keyword is told.
inline constexpr const char* kBatchUsage =
    "Batch mode takes a command line of keywords, for example\n"
    "  vellisk AREA NA BASE 23 HOL .\\filelist.txt BUILD WAIT\n"
    "keywords: AREA JP|NA|EU, BASE <sector>, HOL <file list>, BUILD, WAIT (after BUILD: wait for\n"
    "the tools and show disc.log), PATCH (after BUILD WAIT: disc.xdelta and disc.ppf against the\n"
    "ripped image), XA <input> <output>";

// Examines word positions 0 to 19 as keywords AREA, BASE, BUILD, XA, HOL, WAIT and PATCH. Returns 1 when
// a step failed (it showed a box, or its tools did not start or made no image) or the command
// line holds no keyword (the usage text is shown), else 0.
int RunBatch(const char* commandLine);

// Sets Region from "JP", "NA" or "EU" (the text is upper-cased in place); 0 for anything else.
int SetArea(LayoutSession& session, std::string& text);

} // namespace vellisk
