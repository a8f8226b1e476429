// The disc tools' messages as they are shown and, line for line, in disc.log: the build script
// runs hidden, so the log in the folder where it runs (the current directory, the program folder
// in the usual command line) is where the user reads what happened. buildcd starts the log of a
// build, stripiso adds to it.
#pragma once
#include "tools/system/tool_system.h"

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

namespace vellisk::cdxa {

constexpr const char* kDiscLogName = "disc.log";

enum class LogStart { Replace, Append };

// The text with every control byte but the line end written as \xNN.
std::string EscapeControlBytes(const std::string& text);

// A tool's two streams, each passed on as written and copied to the log. Control bytes other
// than the line end are shown as \xNN in both, so a NUL or an escape sequence from a description
// reaches neither the console nor the log raw. A log that cannot be written is said once on the
// error stream; the messages are still shown.
class DiscLog {
public:
  DiscLog(const char* tool, LogStart start, std::ostream& out, std::ostream& err,
          const std::string& path = kDiscLogName);
  ~DiscLog();
  DiscLog(const DiscLog&) = delete;
  DiscLog& operator=(const DiscLog&) = delete;

  std::ostream& out() { return out_; }
  std::ostream& err() { return err_; }

  class Copy; // the stream buffer that shows and logs

private:
  toolsystem::FileHandle log_;
  std::unique_ptr<Copy> outCopy_;
  std::unique_ptr<Copy> errCopy_;
  std::ostream out_;
  std::ostream err_;
};

} // namespace vellisk::cdxa
