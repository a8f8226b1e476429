#include "tools/ripcd/build_kit.h"

#include "tools/system/tool_system.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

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

// Where a copy is written until it is whole.
constexpr const char* kPartSuffix = ".ripcd-part";

// Beside ripcd first; a folder laid out as the program folder of a build keeps the tools in
// utility\.
fs::path Find(const fs::path& programFolder, const std::string& file) {
  for (const fs::path& candidate : {programFolder / file, programFolder / "utility" / file}) {
    std::error_code failed;
    if (fs::is_regular_file(candidate, failed)) return candidate;
  }
  return {};
}

bool SameBytes(const fs::path& a, const fs::path& b) {
  std::error_code failed;
  const uintmax_t size = fs::file_size(a, failed);
  if (failed || fs::file_size(b, failed) != size || failed) return false;
  std::ifstream left(a, std::ios::binary), right(b, std::ios::binary);
  constexpr size_t kBlock = 1 << 16;
  std::vector<char> x(kBlock), y(kBlock);
  while (left && right) {
    left.read(x.data(), kBlock);
    right.read(y.data(), kBlock);
    if (left.gcount() != right.gcount() ||
        !std::equal(x.begin(), x.begin() + left.gcount(), y.begin()))
      return false;
  }
  return left.eof() && right.eof();
}

// A copy, not a link: vellisk finds its disc folder beside its own file, which a symbolic link
// would place in ripcd's folder, and the rip stays whole when the build tree is rebuilt. Empty
// when the copy is in place, else why not; nothing of a failed copy stays.
std::string Copy(const fs::path& source, const fs::path& target) {
  std::error_code failed;
  fs::create_directories(target.parent_path(), failed);
  fs::path part = target;
  part += kPartSuffix;
  fs::copy_file(source, part, fs::copy_options::overwrite_existing, failed);
  if (!failed && !SameBytes(source, part)) failed = std::make_error_code(std::errc::io_error);
  if (!failed && !toolsystem::ReplaceWith(part.string(), target.string()))
    failed = std::make_error_code(std::errc::permission_denied);
  if (!failed) return {};
  std::error_code ignored;
  fs::remove(part, ignored);
  return "cannot copy " + source.string() + " to " + target.string() + ": " + failed.message();
}

} // namespace

PlacedKit PlaceBuildKit(const std::string& programFolder, const std::string& suffix,
                        const std::string& folder, bool replace) {
  PlacedKit placed;
  for (const KitPiece& piece : kKit) {
    const std::string file = piece.name + (piece.program ? suffix : std::string());
    const fs::path target = fs::path(folder) / piece.within / file;
    const fs::path source = Find(programFolder, file);
    std::error_code failed;
    const bool there = fs::exists(fs::symlink_status(target, failed));
    // The user's own disc.cti stays, and so does a program that is the one beside ripcd (or that
    // nothing beside ripcd can replace).
    if (there && (!piece.program || source.empty() || SameBytes(source, target))) {
      placed.kept.push_back(target.string());
      continue;
    }
    if (source.empty()) {
      placed.problems.push_back(file + " is not in " + programFolder +
                                " nor in its utility folder");
      continue;
    }
    if (there && !replace) {
      placed.problems.push_back(target.string() + " differs from " + source.string() +
                                " (a copy cut short, or another build): --replace replaces it");
      continue;
    }
    const std::string problem = Copy(source, target);
    if (!problem.empty())
      placed.problems.push_back(problem);
    else if (there)
      placed.replaced.push_back(target.string());
  }
  return placed;
}

} // namespace vellisk::ripcd
