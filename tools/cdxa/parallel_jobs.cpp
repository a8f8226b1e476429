#include "tools/cdxa/parallel_jobs.h"

#include <system_error>
#include <thread>

namespace vellisk::cdxa {

std::vector<std::exception_ptr> RunJobs(const std::vector<std::function<void()>>& jobs) {
  std::vector<std::exception_ptr> failures(jobs.size());
  const auto run = [&](size_t i) {
    try {
      jobs[i]();
    } catch (...) {
      failures[i] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  std::vector<size_t> here;
  try {
    threads.reserve(jobs.size()); // so that only a thread's start can fail below
  } catch (const std::bad_alloc&) {
  }
  for (size_t i = 0; i < jobs.size(); ++i) {
    try {
      if (threads.capacity() == threads.size()) throw std::bad_alloc();
      threads.emplace_back(run, i);
    } catch (const std::exception&) { // no thread granted, or no room to keep one
      here.push_back(i);
    }
  }
  for (const size_t i : here) run(i);
  for (std::thread& thread : threads) thread.join();
  return failures;
}

} // namespace vellisk::cdxa
