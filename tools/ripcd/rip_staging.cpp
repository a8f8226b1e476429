#include "tools/ripcd/rip_staging.h"

#include "discrules/path_form.h"
#include "tools/cdxa/dump_hashes.h"
#include "tools/cdxa/kept_volume.h"
#include "tools/cdxa/original_image.h"
#include "tools/ripcd/rip_error.h"
#include "tools/system/tool_system.h"

#include <string_view>

namespace vellisk::ripcd {

namespace fs = std::filesystem;

namespace {

constexpr int kMostStagingNames = 1000;
// Inside every staging folder: what marks it as ripcd's, so that the next rip may remove one that
// a stopped run left. A folder without it is somebody else's and stays.
constexpr const char* kMarkName = "made-by-ripcd.txt";
constexpr std::string_view kMark = "ripcd stages a rip here; the next rip into this folder removes it\n";

// An emulator reads either beside disc.cue: one that this rip does not write would be stale.
constexpr const char* kSubchannelNames[] = {"disc.sbi", "disc.lsd"};

bool IsMarked(const fs::path& folder) {
  std::error_code ignored;
  return fs::is_regular_file(folder / kMarkName, ignored) &&
         fs::file_size(folder / kMarkName, ignored) == kMark.size();
}

bool Exists(const fs::path& path) {
  std::error_code ignored;
  return fs::exists(fs::symlink_status(path, ignored));
}

bool IsFolder(const fs::path& path) {
  std::error_code ignored;
  return fs::is_directory(fs::symlink_status(path, ignored));
}

} // namespace

RipStaging::RipStaging(fs::path folder, std::string shown, std::string systemAreaFile,
                       bool audio, bool replace)
    : folder_(std::move(folder)), systemAreaFile_(std::move(systemAreaFile)) {
  const fs::path license = folder_ / "LICENSE";
  std::vector<std::string> there;
  if (Exists(folder_ / "disc")) there.push_back(IsFolder(folder_ / "disc") ? "a folder disc" : "a file disc");
  if (audio && Exists(folder_ / "audio")) there.push_back("a folder audio");
  if (Exists(folder_ / "tracks.cti")) there.push_back("tracks.cti");
  if (Exists(folder_ / cdxa::kKeepFileName)) there.push_back(cdxa::kKeepFileName);
  if (Exists(folder_ / cdxa::kOriginalFileName)) there.push_back(cdxa::kOriginalFileName);
  if (Exists(folder_ / "keep")) there.push_back(IsFolder(folder_ / "keep") ? "a folder keep" : "a file keep");
  if (Exists(folder_ / "filelist.txt")) there.push_back("filelist.txt");
  if (Exists(folder_ / cdxa::kHashesFileName)) there.push_back(cdxa::kHashesFileName);
  for (const char* subchannel : kSubchannelNames)
    if (Exists(folder_ / subchannel)) there.push_back(subchannel);
  if (Exists(license) && !IsFolder(license)) there.push_back("a file LICENSE");
  else if (Exists(license / systemAreaFile_)) there.push_back("LICENSE\\" + systemAreaFile_);
  if (!there.empty() && !replace) {
    std::string list;
    for (size_t i = 0; i < there.size(); ++i)
      list += (i == 0 ? "" : i + 1 == there.size() ? " and " : ", ") + there[i];
    throw RipError(shown + " already holds " + list +
                   " (a rip, or files of yours): rip into another folder, or add --replace to "
                   "replace them");
  }

  for (fs::path missing = folder_; !missing.empty() && !Exists(missing);
       missing = missing.parent_path()) {
    createdFolders_.push_back(missing);
    if (missing == missing.parent_path()) break;
  }
  try {
    Prepare(shown);
  } catch (...) {
    Discard();
    throw;
  }
  pieces_.push_back({tree(), folder_ / "disc"});
}

void RipStaging::Prepare(const std::string& shown) {
  std::error_code failed;
  fs::create_directories(folder_, failed);
  if (failed) throw RipError("cannot create the folder " + shown + ": " + failed.message());

  // A folder of this name that is there already is somebody's, unless ripcd's mark says that a
  // stopped rip left it: the next name is tried.
  for (int n = 1; staging_.empty(); ++n) {
    const fs::path candidate =
        folder_ / (kStagingName + (n == 1 ? std::string() : "-" + std::to_string(n)));
    if (IsFolder(candidate) && IsMarked(candidate)) toolsystem::RemoveTree(candidate.string());
    if (fs::create_directory(candidate, failed) && !failed) {
      staging_ = candidate;
      if (toolsystem::WriteWholeFile((candidate / kMarkName).string(), kMark) !=
          toolsystem::FileWrite::Done)
        throw RipError("cannot write " + (candidate / kMarkName).string());
    } else if (!Exists(candidate) || n == kMostStagingNames) {
      throw RipError("cannot create the folder " + candidate.string() +
                     (failed ? ": " + failed.message() : std::string()));
    }
  }
}

RipStaging::~RipStaging() { Discard(); }

void RipStaging::Discard() {
  std::error_code ignored;
  if (!staging_.empty() && !keepStaging_) toolsystem::RemoveTree(staging_.string());
  if (committed_) return;
  for (const fs::path& created : createdFolders_) // deepest first; a folder that holds anything stays
    if (!fs::remove(created, ignored)) break;
}

void RipStaging::Write(const fs::path& staged, const fs::path& target,
                       const std::vector<uint8_t>& bytes) {
  pieces_.push_back({staged, target});
  WriteStaged(staged, target, bytes);
}

// One file inside the staging folder; messages name it where it is going.
void RipStaging::WriteStaged(const fs::path& staged, const fs::path& target,
                             const std::vector<uint8_t>& bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  switch (toolsystem::WriteWholeFile(staged.string(), text)) {
  case toolsystem::FileWrite::Done: return;
  case toolsystem::FileWrite::CannotCreate: throw RipError("cannot create " + target.string());
  case toolsystem::FileWrite::CannotWrite: throw RipError("cannot write " + target.string());
  }
}

void RipStaging::WriteLicense(const std::vector<uint8_t>& bytes) {
  Write(staging_ / systemAreaFile_, folder_ / "LICENSE" / systemAreaFile_, bytes);
}

void RipStaging::WriteTracks(const std::string& text) {
  Write(staging_ / "tracks.cti", folder_ / "tracks.cti",
        std::vector<uint8_t>(text.begin(), text.end()));
}

void RipStaging::WriteKeep(const std::string& text) {
  Write(staging_ / cdxa::kKeepFileName, folder_ / cdxa::kKeepFileName,
        std::vector<uint8_t>(text.begin(), text.end()));
}

void RipStaging::WriteOriginal(const std::string& text) {
  Write(staging_ / cdxa::kOriginalFileName, folder_ / cdxa::kOriginalFileName,
        std::vector<uint8_t>(text.begin(), text.end()));
}

void RipStaging::WriteList(const std::string& text) {
  Write(staging_ / "filelist.txt", folder_ / "filelist.txt",
        std::vector<uint8_t>(text.begin(), text.end()));
}

void RipStaging::WriteHashes(const std::string& text) {
  Write(staging_ / cdxa::kHashesFileName, folder_ / cdxa::kHashesFileName,
        std::vector<uint8_t>(text.begin(), text.end()));
}

void RipStaging::WriteSubchannel(const std::string& name, const std::vector<uint8_t>& bytes) {
  Write(staging_ / name, folder_ / name, bytes);
}

void RipStaging::Commit() {
  // The renames that put back what was moved, done in reverse on a failure: each moves what
  // stands at `target` now back to `staged`, where it stood.
  std::vector<Piece> undo;
  bool madeLicense = false;
  std::error_code failed;
  const auto fail = [&](std::string message) {
    std::error_code again;
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
      fs::rename(it->target, it->staged, again);
      if (again) keepStaging_ = true; // it holds what stood in FOLDER: never removed
    }
    if (madeLicense) fs::remove(folder_ / "LICENSE", again);
    if (keepStaging_) message += "; what FOLDER held stays in " + staging_.string();
    throw RipError(message);
  };
  const fs::path aside = staging_ / "replaced";
  int asideCount = 0;
  // What stands in a piece's place goes into the staging folder first (only with --replace:
  // the constructor refused otherwise), and comes back if a later step fails.
  const auto moveAside = [&](const fs::path& target) {
    if (!Exists(target)) return;
    if (asideCount == 0) fs::create_directory(aside, failed);
    const fs::path kept = aside / std::to_string(asideCount++);
    fs::rename(target, kept, failed);
    if (failed) fail("cannot move " + target.string() + " aside to replace it: " + failed.message());
    undo.push_back({target, kept});
  };
  const fs::path license = folder_ / "LICENSE";
  if (Exists(license) && !IsFolder(license)) moveAside(license);
  // An earlier rip's tracks.cti would add its audio tracks to this disc's build, and its keep.txt
  // and kept sectors its volume's.
  moveAside(folder_ / "tracks.cti");
  moveAside(folder_ / cdxa::kKeepFileName);
  moveAside(folder_ / "keep");
  moveAside(folder_ / cdxa::kHashesFileName);
  // An earlier rip's original.txt would have PATCH make its patches against another image (a
  // CHD's rip writes none).
  moveAside(folder_ / cdxa::kOriginalFileName);
  for (const char* subchannel : kSubchannelNames) moveAside(folder_ / subchannel);
  if (Exists(keep())) pieces_.insert(pieces_.begin() + 1, {keep(), folder_ / "keep"});
  if (Exists(audio())) pieces_.insert(pieces_.begin() + 1, {audio(), folder_ / "audio"});
  if (!Exists(license)) {
    fs::create_directory(license, failed);
    if (failed) fail("cannot create the folder " + license.string() + ": " + failed.message());
    madeLicense = true;
  }
  for (const Piece& piece : pieces_) {
    moveAside(piece.target);
    fs::rename(piece.staged, piece.target, failed);
    if (failed)
      fail("cannot rename " + piece.staged.string() + " to " + piece.target.string() + ": " +
           failed.message());
    undo.push_back({piece.staged, piece.target});
  }
  committed_ = true;
}

} // namespace vellisk::ripcd
