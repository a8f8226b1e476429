// Splitting texts into words by the command-line rules of Windows.
#pragma once
#include "support/format.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vellisk {

// Formats the text, writes it and a newline to standard output (a trace of every split), and
// splits it into UTF-16 words. An empty text yields one word: the running program's full path.
std::vector<std::u16string> SplitWords(const char* format, ...) VELLISK_PRINTF(1, 2);

// Word `index` of the formatted text as a narrow string, or an empty string when there is none.
std::string WordAt(int32_t index, const char* format, ...) VELLISK_PRINTF(2, 3);

} // namespace vellisk
