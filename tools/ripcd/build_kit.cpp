#include "tools/ripcd/build_kit.h"

#include <filesystem>
#include <system_error>

namespace vellisk::ripcd {

namespace fs = std::filesystem;

namespace {

struct KitPiece {
  const char* name;
  bool program;       // takes the system's program suffix
  const char* within; // the folder of the rip it goes into: the build script runs .\utility\NAME
};

constexpr KitPiece kKit[] = {
    {"vellisk", true, ""},        {"buildcd", true, "utility"}, {"stripiso", true, "utility"},
    {"sectrim", true, "utility"}, {"patchcd", true, "utility"}, {"disc.cti", false, ""},
};

// Beside ripcd first; a folder laid out as the program folder of a build keeps the tools in
// utility\.
fs::path Find(const fs::path& programFolder, const std::string& file) {
  for (const fs::path& candidate : {programFolder / file, programFolder / "utility" / file}) {
    std::error_code failed;
    if (fs::is_regular_file(candidate, failed)) return candidate;
  }
  return {};
}

} // namespace

PlacedKit PlaceBuildKit(const std::string& programFolder, const std::string& suffix,
                        const std::string& folder) {
  PlacedKit placed;
  for (const KitPiece& piece : kKit) {
    const std::string file = piece.name + (piece.program ? suffix : std::string());
    const fs::path target = fs::path(folder) / piece.within / file;
    std::error_code failed;
    // What the user put there stays: it may be a newer build, or the user's own disc.cti.
    if (fs::exists(fs::symlink_status(target, failed))) {
      placed.kept.push_back(target.string());
      continue;
    }
    const fs::path source = Find(programFolder, file);
    if (source.empty()) {
      placed.problems.push_back(file + " is not in " + programFolder +
                                " nor in its utility folder");
      continue;
    }
    fs::create_directories(target.parent_path(), failed);
    // A copy, not a link: vellisk finds its disc folder beside its own file, which a symbolic
    // link would place in ripcd's folder, and the rip stays whole when the build tree is rebuilt.
    fs::copy_file(source, target, failed);
    if (failed)
      placed.problems.push_back("cannot copy " + source.string() + " to " + target.string() + ": " +
                                failed.message());
  }
  return placed;
}

} // namespace vellisk::ripcd
