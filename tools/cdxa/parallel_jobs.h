// Jobs run side by side, each on a thread of its own. A system short of threads or memory may
// refuse a thread: that job then runs on the caller's thread, after the others have started, so
// the work is done all the same and no thread is left unjoined (which would end the program).
#pragma once
#include <exception>
#include <functional>
#include <vector>

namespace vellisk::cdxa {

// Every job's failure in its place (null where it succeeded), once all have ended.
std::vector<std::exception_ptr> RunJobs(const std::vector<std::function<void()>>& jobs);

} // namespace vellisk::cdxa
