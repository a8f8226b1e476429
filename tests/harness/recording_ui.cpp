/*
 * Stands in for the platform's box, process and dialog functions: calls are stored in one
 * process-wide Recorder, which also holds the results that dialogs and process starts hand back.
 * The record outlives a test, so a test that counts calls must clear it first.
 */
#include "tests/harness/recording_ui.h"

#include "platform/boxes.h"
#include "platform/process.h"

#include <cstring>

namespace vellisk::testing {

Recorder& Recorded() {
  static Recorder recorder;
  return recorder;
}

namespace {

std::string FilterText(const char* filter) {
  if (!filter) return {};
  // The list must end in two zeros, and both are kept: "A", zero, "*", zero, zero gives 5
  // characters.
  const char* end = filter;
  while (*end || *(end + 1)) ++end;
  return std::string(filter, end + 2);
}

std::string Answer(bool save, const platform::FileDialogRequest& request) {
  Recorder& r = Recorded();
  r.dialogs.push_back({save, FilterText(request.filter),
                       request.defaultExtension ? request.defaultExtension : "", request.flags});
  if (r.answers.empty()) return {};
  std::string path = r.answers.front();
  r.answers.pop_front();
  return path;
}

} // namespace

} // namespace vellisk::testing

namespace vellisk::platform {

void ShowBox(const std::string& caption, const std::string& text) {
  testing::Recorded().boxes.push_back({caption, text});
}

bool StartHidden(const std::string& commandLine) {
  testing::Recorded().starts.push_back(commandLine);
  return testing::Recorded().startSucceeds;
}

KeptChild StartHiddenKept(const std::string& commandLine) {
  // The number is the count of all starts so far, plain or failed ones included: one failed start,
  // then a kept one, gives 2. Zero is left to mean failure.
  return StartHidden(commandLine) ? KeptChild(testing::Recorded().starts.size()) : 0;
}

void WaitForChild(KeptChild child) { testing::Recorded().waits.push_back(child); }

std::string RunOpenDialog(const FileDialogRequest& request) {
  return testing::Answer(false, request);
}

std::string RunSaveDialog(const FileDialogRequest& request) {
  return testing::Answer(true, request);
}

} // namespace vellisk::platform
