/*
 * Throws when an input of kRipInputs is present as a file but neither the description's keep path
 * nor one of its `files` leads to that same file.
 */
#include "tools/buildcd/rip_input_check.h"

#include "discrules/path_form.h"
#include "tools/cdxa/rip_inputs.h"
#include "tools/system/tool_system.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace vellisk::buildcd {

namespace {

bool Names(const std::string& path, const char* file) {
  if (path.empty()) return false;
  std::error_code failed;
  // Compares identity on disk, so another spelling of the path still matches; a failed lookup
  // counts as not named.
  return std::filesystem::equivalent(discrules::SystemPathOf(path), file, failed) && !failed;
}

} // namespace

void RefuseUntakenRipInputs(const DiscDescription& disc, const std::string& descriptionPath) {
  for (const cdxa::RipInput& input : cdxa::kRipInputs) {
    if (toolsystem::LookAt(input.file).kind != toolsystem::PathKind::File) continue;
    bool taken = Names(disc.keep.path, input.file);
    for (const std::string& file : disc.files) taken = taken || Names(file, input.file);
    if (!taken) throw std::runtime_error(cdxa::UntakenRipInput(descriptionPath, input));
  }
}

} // namespace vellisk::buildcd
