// A CHD of a CD unpacked for the rip: each track's sectors as the file of a cue-sheet dump holds
// them ("track 01.bin" ...; audio as a .bin holds it, little-endian, where the CHD keeps it
// big-endian), and the cue sheet that names them, in a folder of ripcd's own in the system's
// temporary folder. Every hunk is read and checked before the rip writes anything; the folder goes
// when the unpacked image does, or with a signal that ends ripcd.
#pragma once
#include "tools/cdxa/dump_hashes.h"
#include "tools/system/tool_system.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vellisk::ripcd {

// Whether `path` names a CHD: the extension .chd in any case.
bool IsChdPath(const std::string& path);

class UnpackedChd {
public:
  // RipError naming the CHD (and the hunk) when it cannot be read whole; nothing stays behind.
  UnpackedChd(const std::string& chdPath,
              const std::function<void(uint64_t done, uint64_t total)>& progress);
  ~UnpackedChd();
  UnpackedChd(const UnpackedChd&) = delete;
  UnpackedChd& operator=(const UnpackedChd&) = delete;

  const std::string& cuePath() const { return cuePath_; }
  // "game.chd (CD LZMA, CD Deflate, CD FLAC; 3 tracks)"
  const std::string& describe() const { return describe_; }
  // Each track's hashes and the image's, taken as the tracks were unpacked.
  const cdxa::DumpDigests& digests() const { return digests_; }
  // `message` with each unpacked file it names put as the CHD's: "game.chd (track 01)" for a
  // track's file, the CHD itself for the cue sheet or the folder.
  std::string AsTheChdsTracks(const std::string& message) const;
  // Whether `pieces` (what the rip of the cue sheet would hash) are the unpacked tracks, each
  // whole and in order, so that digests() are theirs.
  bool HashesAre(const std::vector<cdxa::HashedBytes>& pieces) const;

private:
  std::string chdPath_, folder_, cuePath_, describe_;
  std::unique_ptr<toolsystem::RemovedOnInterrupt> removedOnInterrupt_;
  std::vector<std::string> trackFiles_; // in the system's form
  std::vector<uint64_t> trackBytes_;
  cdxa::DumpDigests digests_;
};

} // namespace vellisk::ripcd
