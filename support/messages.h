// Message boxes with the product caption or a caller's caption; no owner window, OK button only.
#pragma once
#include "support/format.h"

#include <cstdint>
#include <string>

namespace vellisk {

inline constexpr const char* kProductCaption = "Vellisk";
// The format of every failure message; the argument names the failing step as a call.
inline constexpr const char* kFailFormat = "%s Fail!";

// Shows the formatted text under `caption` and waits until the box is closed.
void ShowMessage(const char* caption, const char* format, ...) VELLISK_PRINTF(2, 3);
// Writes the formatted text as a line on standard output, where a box would stop the run: the
// user reads the outcome in the console. It counts as no box.
void PrintMessage(const char* format, ...) VELLISK_PRINTF(1, 2);
// Shows the formatted text under the product caption; always returns 1.
int ShowAppMessage(const char* format, ...) VELLISK_PRINTF(1, 2);

// The boxes shown so far in this run. Batch mode tells a step that failed by the boxes it showed:
// every box of a step reports a failure or a line that was not interpreted, none says "done".
struct ShownBoxes {
  int32_t count = 0;
  std::string lastText;
};
const ShownBoxes& BoxesShown();

} // namespace vellisk
