// Where a rip is made before it is put in place: a folder of ripcd's own inside FOLDER, created
// by ripcd (never one that was there), holding the tree, the LICENSE file, keep.txt with its
// folder keep and filelist.txt until
// the rip is whole. Then each piece is renamed into FOLDER, filelist.txt last; a failure on the
// way moves back what was placed, and the staging folder goes with everything in it, so a refused
// or broken-off rip leaves FOLDER as it found it.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vellisk::ripcd {

class RipStaging {
public:
  // `shown` names FOLDER in messages. What the rip will write (`disc`, `filelist.txt`,
  // `LICENSE\<systemAreaFile>`, with `audio` the folder `audio`) and a `tracks.cti`, `keep.txt`
  // or folder `keep` (which the build would take in), and an `original-hashes.txt` (which the
  // rebuild compares with), a `disc.sbi` or `disc.lsd` (which an emulator reads with the rebuilt disc) must not be there unless `replace` says to
  // replace it: RipError names
  // what is there. FOLDER is created when it is missing (and removed again, when empty, after a
  // failure).
  RipStaging(std::filesystem::path folder, std::string shown, std::string systemAreaFile,
             bool audio, bool replace);
  ~RipStaging();
  RipStaging(const RipStaging&) = delete;
  RipStaging& operator=(const RipStaging&) = delete;

  // The folder that becomes FOLDER\disc, and the one that becomes FOLDER\audio when it is made.
  std::filesystem::path tree() const { return staging_ / "disc"; }
  std::filesystem::path audio() const { return staging_ / "audio"; }
  // The folder that becomes FOLDER\keep: the raw sectors that keep.txt names.
  std::filesystem::path keep() const { return staging_ / "keep"; }

  void WriteLicense(const std::vector<uint8_t>& bytes);
  void WriteTracks(const std::string& text); // tracks.cti
  void WriteKeep(const std::string& text);   // keep.txt
  void WriteOriginal(const std::string& text); // original.txt
  void WriteList(const std::string& text);
  void WriteHashes(const std::string& text); // original-hashes.txt
  // The sub-channel file as `name` (disc.sbi or disc.lsd), beside the rebuilt disc.cue.
  void WriteSubchannel(const std::string& name, const std::vector<uint8_t>& bytes);

  // Puts the pieces in place: the tree, the audio folder, the keep folder, the LICENSE file,
  // tracks.cti, keep.txt, then filelist.txt, so a folder with filelist.txt holds the rip it
  // describes. With `replace`, what stood there goes (a tracks.cti, keep.txt or keep folder too
  // when this rip writes none).
  void Commit();

private:
  struct Piece {
    std::filesystem::path staged, target;
  };
  void Prepare(const std::string& shown); // FOLDER and the staging folder
  void Discard();                         // what a rip that did not finish made goes
  void Write(const std::filesystem::path& staged, const std::filesystem::path& target,
             const std::vector<uint8_t>& bytes);
  void WriteStaged(const std::filesystem::path& staged, const std::filesystem::path& target,
                   const std::vector<uint8_t>& bytes);

  std::filesystem::path folder_;
  std::filesystem::path staging_; // ripcd's own, created here
  std::string systemAreaFile_;
  std::vector<std::filesystem::path> createdFolders_; // FOLDER and its parents made here, deepest first
  std::vector<Piece> pieces_;
  bool committed_ = false;
  bool keepStaging_ = false; // a failed undo left what stood in FOLDER inside it
};

// The names of ripcd's staging folders in FOLDER: "disc.ripcd-part", else "disc.ripcd-part-2"
// and on, the first that is not there. One that holds ripcd's mark file was left by a stopped
// rip and is removed; any other folder of that name is the user's and is never touched.
inline constexpr const char* kStagingName = "disc.ripcd-part";

} // namespace vellisk::ripcd
