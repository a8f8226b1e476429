// Readable failure output for recorded boxes.
#pragma once
#include "tests/harness/recording_ui.h"

#include <ostream>

namespace vellisk::testing {

inline void PrintTo(const Box& box, std::ostream* out) {
  *out << "{\"" << box.caption << "\", \"" << box.text << "\"}";
}

} // namespace vellisk::testing
