// The one kind of failure of ripcd: a message that says what is wrong and where, shown once at the
// top with exit status 1.
#pragma once
#include <stdexcept>
#include <string>

namespace vellisk::ripcd {

class RipError : public std::runtime_error {
public:
  explicit RipError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace vellisk::ripcd
