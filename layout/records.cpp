/*
 * Owns the two static records; the global pointers start null, so they must be set before anything
 * dereferences them.
 */
#include "layout/records.h"

#include "layout/layout_session.h"

namespace vellisk {

namespace {
LayoutSession theLayoutSession{};
SystemInfo theSystemInfo{};
} // namespace

LayoutSession* gLayoutSession = nullptr;
SystemInfo* gSystemInfo = nullptr;

LayoutSession& LayoutSessionInstance() { return theLayoutSession; }
SystemInfo& SystemInfoInstance() { return theSystemInfo; }

} // namespace vellisk
