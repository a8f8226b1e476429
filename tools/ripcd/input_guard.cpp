#include "tools/ripcd/input_guard.h"

#include "discrules/path_form.h"
#include "tools/cdxa/original_image.h"
#include "tools/ripcd/rip_error.h"

#include <system_error>

namespace vellisk::ripcd {

namespace fs = std::filesystem;

namespace {

// What the printed command does in FOLDER, its current directory: disc.bat runs buildcd (disc.img
// and the two TOC files, each first as NAME.part), deletes the TOC files, runs stripiso (disc.bin
// and disc.cue, first as .part) and deletes disc.img and itself; Vellisk writes disc.ctl and
// disc.bat, the tools disc.log; the rip itself writes its list, keep.txt, tracks.cti and
// original.txt.
struct Fate {
  const char* names[9];
  const char* what;
};

constexpr Fate kRebuild[] = {
    {{"disc.img", "disc.img.part", "QSHEET.TOC", "QSHEET.TOC.part", "CDW900E.TOC",
      "CDW900E.TOC.part", "disc.bin.part", "disc.cue.part", "disc.bat"},
     "which the rebuild there writes and then deletes"},
    {{"disc.bin", "disc.cue", "disc.log", "disc.ctl", "filelist.txt", "keep.txt", "tracks.cti",
      cdxa::kOriginalFileName},
     "which the rip or its rebuild writes over"},
};

// The folders that ripcd replaces with --replace (and keep when this rip leaves it stale).
constexpr const char* kReplacedFolders[] = {"disc", "audio", "keep"};

bool Same(const fs::path& a, const fs::path& b) {
  std::error_code failed;
  return fs::equivalent(a, b, failed) && !failed;
}

// `input` or a folder above it is `folder`.
bool Within(const fs::path& input, const fs::path& folder) {
  std::error_code failed;
  if (!fs::is_directory(folder, failed)) return false;
  fs::path above = fs::weakly_canonical(fs::absolute(input, failed), failed);
  if (failed) return false;
  for (fs::path parent = above.parent_path(); !parent.empty(); parent = parent.parent_path()) {
    if (Same(parent, folder)) return true;
    if (parent == parent.parent_path()) break;
  }
  return false;
}

// `where`: what `input` is in FOLDER and what would become of it.
[[noreturn]] void Refuse(const fs::path& input, const std::string& shown, const std::string& where) {
  const std::string stem = input.stem().string();
  throw RipError(input.string() + where +
                 ": the rip would destroy what it reads; rip into another folder, such as " +
                 shown + (stem.empty() ? std::string("rip") : stem + "-rip"));
}

} // namespace

std::vector<fs::path> RipInputs(const std::string& image,
                                const std::vector<std::string>& trackFiles) {
  std::vector<fs::path> inputs{fs::path(discrules::SystemPathOf(image))};
  for (const std::string& file : trackFiles) inputs.emplace_back(file);
  fs::path subchannels = inputs.front();
  subchannels.replace_extension(".sbi");
  std::error_code failed;
  if (subchannels != inputs.front() && fs::exists(subchannels, failed))
    inputs.push_back(subchannels);
  return inputs;
}

void RefuseFolderOverInputs(const std::vector<fs::path>& inputs, const fs::path& folder,
                            const std::string& shown, const std::string& systemAreaFile) {
  const char separator = shown.empty() ? '\\' : shown.back();
  for (const fs::path& input : inputs) {
    for (const Fate& fate : kRebuild)
      for (const char* name : fate.names)
        if (name && Same(input, folder / name))
          Refuse(input, shown, " is " + shown + name + ", " + fate.what);
    if (Same(input, folder / "LICENSE" / systemAreaFile))
      Refuse(input, shown,
             " is " + shown + "LICENSE" + separator + systemAreaFile + ", which the rip writes over");
    for (const char* name : kReplacedFolders)
      if (Within(input, folder / name))
        Refuse(input, shown,
               " lies in " + shown + name + ", a folder that the rip replaces (with --replace)");
  }
}

} // namespace vellisk::ripcd
