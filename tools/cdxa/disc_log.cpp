/*
 * Sends a tool's messages through a stream buffer that escapes them once and writes the same bytes
 * to the shown stream and to the log file. Both of the tool's streams share one log handle, so
 * their messages land in it in the order they were written.
 */
#include "tools/cdxa/disc_log.h"

#include "discrules/path_form.h"

#include <streambuf>

namespace vellisk::cdxa {

namespace {

// Tabs and carriage returns are escaped too, while bytes from 0x80 up pass, which keeps UTF-8 text
// readable. The parameter is unsigned because a negative char would fall below 0x20.
bool ShownRaw(unsigned char c) { return c == '\n' || (c >= 0x20 && c != 0x7F); }

void AppendEscaped(unsigned char byte, std::string& to) {
  static const char kHex[] = "0123456789ABCDEF";
  to += {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
}

} // namespace

std::string EscapeControlBytes(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    if (ShownRaw(static_cast<unsigned char>(c)))
      shown += c;
    else
      AppendEscaped(static_cast<unsigned char>(c), shown);
  }
  return shown;
}

// Unbuffered: every byte goes on at once, so a tool that is ended mid-way leaves its log whole up
// to that point. The log is opened in text mode, so its lines end as the system's text files do.
class DiscLog::Copy : public std::streambuf {
public:
  Copy(std::ostream& shown, std::FILE* log) : shown_(shown), log_(log) {}

protected:
  int_type overflow(int_type c) override {
    // An eof argument carries no byte to write; returning anything but eof reports success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const std::string shown = EscapeControlBytes(std::string(1, traits_type::to_char_type(c)));
    Put(shown.data(), shown.size());
    return c;
  }
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    const std::string shown = EscapeControlBytes(std::string(bytes, size_t(count)));
    Put(shown.data(), shown.size());
    // Reports the bytes taken, not the longer escaped length: a NUL is written as four characters
    // but counts as one, and a different count would put the stream in a failed state.
    return count;
  }
  int sync() override {
    shown_.flush();
    if (log_) std::fflush(log_);
    return 0;
  }

private:
  void Put(const char* bytes, size_t count) {
    shown_.write(bytes, std::streamsize(count));
    if (log_) std::fwrite(bytes, 1, count, log_);
  }

  std::ostream& shown_;
  std::FILE* log_;
};

DiscLog::DiscLog(const char* tool, LogStart start, std::ostream& out, std::ostream& err,
                 const std::string& path)
    : log_(std::fopen(discrules::SystemPathOf(path).c_str(),
                      start == LogStart::Replace ? "w" : "a")),
      outCopy_(std::make_unique<Copy>(out, log_.get())),
      errCopy_(std::make_unique<Copy>(err, log_.get())), out_(outCopy_.get()),
      err_(errCopy_.get()) {
  if (!log_)
    err << tool << ": cannot write " << path << "; the messages are shown here only" << std::endl;
}

// Runs before the members are destroyed, so the buffers and the log are still there to flush.
DiscLog::~DiscLog() {
  out_.flush();
  err_.flush();
}

} // namespace vellisk::cdxa
