/*
 * Registers nothing: the paths are ignored and both bodies are empty.
 */
#include "tools/buildcd/interrupt_cleanup.h"

namespace vellisk::buildcd {

RemovedOnInterrupt::RemovedOnInterrupt(const std::vector<std::string>&) {}

RemovedOnInterrupt::~RemovedOnInterrupt() {}

} // namespace vellisk::buildcd
