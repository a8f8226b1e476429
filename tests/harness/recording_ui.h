// The recording backend of boxes, process starts and file dialogs that unit tests link in place
// of the real one: nothing is shown or started, everything is kept for the test to read.
#pragma once
#include "platform/dialogs.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace vellisk::testing {

struct Box {
  std::string caption;
  std::string text;
  bool operator==(const Box& other) const { return caption == other.caption && text == other.text; }
};

struct DialogCall {
  bool save = false;
  std::string filter; // the double-zero list, with its inner zeros
  std::string defaultExtension;
  unsigned long flags = 0;
};

struct Recorder {
  std::vector<Box> boxes;
  std::vector<std::string> starts; // command lines handed to the process start
  bool startSucceeds = true;       // what the process start reports
  std::vector<intptr_t> waits;     // children waited for: kept starts count from 1
  std::vector<DialogCall> dialogs;
  std::deque<std::string> answers; // paths the dialogs return, in order; empty when none left
  void Clear() { *this = Recorder{}; }
};

Recorder& Recorded();

} // namespace vellisk::testing
