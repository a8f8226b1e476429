// The image a rip was taken from, as ripcd records it beside the rip in original.txt: the path
// the user gave, and each file that holds its tracks, in the order of the tracks, with its size
// and SHA-1. The patch of a rebuilt disc is made against those files joined in that order, and
// only once each is found as it was when it was ripped.
//
//   IMAGE "/games/Game.cue"
//   FILE "/games/Game (Track 1).bin" 734003200 0123456789abcdef0123456789abcdef01234567
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vellisk::cdxa {

inline constexpr const char* kOriginalFileName = "original.txt";

struct OriginalFile {
  std::string path; // absolute, in the system's form
  uint64_t size = 0;
  std::string sha1; // 40 lowercase hexadecimal digits
};

struct OriginalImage {
  std::string image; // as the rip was given it, absolute
  std::vector<OriginalFile> files;
};

// A file's SHA-1 (40 digits) where it is hashed elsewhere already, from the file and its size;
// empty where it is not, decided without waiting, so that such a file is read at once.
using KnownSha1 = std::function<std::string(const std::string& file, uint64_t size)>;

// Each of `files` hashed, each on a thread of its own, but for those `known` gives; empty `fault`
// when all were read, else it names the one that was not.
OriginalImage RecordOriginal(const std::string& image, const std::vector<std::string>& files,
                             std::string& fault, const KnownSha1& known = {});

std::string OriginalImageText(const OriginalImage& original);

// The record of `text`; `fault` names the first line it cannot read (and no file is then kept).
OriginalImage ReadOriginalImage(std::string_view text, std::string& fault);

// Empty when every file is there with its recorded size and SHA-1; else what differs, beginning
// with the file's quoted path: missing, another size, or another SHA-1 (both given).
std::string CheckOriginal(const OriginalImage& original);

} // namespace vellisk::cdxa
