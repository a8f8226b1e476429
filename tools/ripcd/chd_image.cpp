#include "tools/ripcd/chd_image.h"

#include "tools/cdxa/parallel_jobs.h"
#include "tools/ripcd/chd_file.h"
#include "tools/ripcd/rip_error.h"
#include "tools/system/tool_system.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <exception>
#include <functional>
#include <future>
#include <random>
#include <thread>
#include <vector>

namespace vellisk::ripcd {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kSectorBytes = 2352;

std::string CueTime(uint64_t frames) {
  char text[16];
  std::snprintf(text, sizeof(text), "%02u:%02u:%02u", unsigned(frames / 4500),
                unsigned(frames / 75 % 60), unsigned(frames % 75));
  return text;
}

std::string TrackName(int number) {
  char name[32];
  std::snprintf(name, sizeof(name), "track %02d.bin", number);
  return name;
}

// A folder of its own under the system's temporary folder.
std::string MakeFolder() {
  std::error_code failed;
  const fs::path base = fs::temp_directory_path(failed);
  if (failed) throw RipError("no temporary folder to unpack the CHD in: " + failed.message());
  std::random_device seed;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path folder = base / ("ripcd-chd-" + std::to_string(seed()));
    if (fs::create_directory(folder, failed)) return folder.string();
  }
  throw RipError("cannot create a folder in " + base.string() + " to unpack the CHD in");
}

std::string Cue(const ChdFile& chd) {
  std::string text;
  for (const ChdTrack& track : chd.tracks()) {
    char number[8];
    std::snprintf(number, sizeof(number), "%02d", track.number);
    text += "FILE \"" + TrackName(track.number) + "\" BINARY\r\n  TRACK " + number +
            (track.audio ? " AUDIO\r\n" : " MODE2/2352\r\n");
    if (track.pregapHeld && track.pregap > 0) {
      text += "    INDEX 00 00:00:00\r\n    INDEX 01 " + CueTime(track.pregap) + "\r\n";
    } else {
      if (track.pregap > 0) text += "    PREGAP " + CueTime(track.pregap) + "\r\n";
      text += "    INDEX 01 00:00:00\r\n";
    }
    if (track.postgap > 0) text += "    POSTGAP " + CueTime(track.postgap) + "\r\n";
  }
  return text;
}

} // namespace

bool IsChdPath(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  for (char& c : tail) c = char(std::tolower((unsigned char)c));
  return tail == ".chd";
}

UnpackedChd::UnpackedChd(const std::string& chdPath,
                         const std::function<void(uint64_t, uint64_t)>& progress) {
  const std::unique_ptr<ChdFile> chd = ChdFile::Open(chdPath);
  folder_ = MakeFolder();
  try {
    const std::vector<ChdTrack>& tracks = chd->tracks();
    std::vector<toolsystem::FileHandle> files;
    std::vector<std::string> names;
    for (const ChdTrack& track : tracks) {
      names.push_back((fs::path(folder_) / TrackName(track.number)).string());
      files.emplace_back(toolsystem::CreateOutputFile(names.back()));
      if (!files.back()) throw RipError("cannot create " + names.back() + " to unpack the CHD in");
    }
    const uint32_t framesPerHunk = chd->hunkBytes() / kChdFrameBytes;
    // Every hunk of the logical data, whose SHA-1 the header gives: a byte changed where a codec
    // would not notice is found there.
    const uint32_t hunks =
        uint32_t((chd->logicalBytes() + chd->hunkBytes() - 1) / chd->hunkBytes());
    toolsystem::ContentHasher sha1(toolsystem::kSha1);
    uint64_t unhashed = chd->logicalBytes();
    // Hunks are decoded a window at a time on every processor, the next window while this one is
    // hashed and written in order.
    const unsigned workers = std::max(1u, std::min(toolsystem::AvailableProcessors(), 16u));
    const uint32_t window = workers * 8;
    const auto decode = [&chd, workers, hunks](uint32_t first,
                                               std::vector<std::vector<uint8_t>>& into) {
      const uint32_t count = std::min(uint32_t(into.size()), hunks - first);
      std::vector<std::exception_ptr> failures(count);
      std::vector<std::function<void()>> jobs;
      for (unsigned w = 0; w < workers; ++w)
        jobs.push_back([&, w] {
          for (uint32_t i = w; i < count; i += workers) try {
              chd->ReadHunk(first + i, into[i]);
            } catch (...) {
              failures[i] = std::current_exception();
            }
        });
      for (const std::exception_ptr& failure : cdxa::RunJobs(jobs))
        if (failure) std::rethrow_exception(failure); // a hunk's buffer that found no memory
      return failures;
    };
    // Two windows' buffers, taken in turn: one decoded into while the other is written.
    std::vector<std::vector<uint8_t>> buffers[2] = {std::vector<std::vector<uint8_t>>(window),
                                                    std::vector<std::vector<uint8_t>>(window)};
    std::vector<uint8_t> sectors;
    size_t track = 0;
    // Where the system grants no thread for the next window, it is decoded when it is wanted.
    constexpr auto kLaunch = std::launch::async | std::launch::deferred;
    auto pending = std::async(kLaunch, decode, 0, std::ref(buffers[0]));
    for (uint32_t first = 0, turn = 0; first < hunks; first += window, turn ^= 1) {
      const uint32_t count = std::min(window, hunks - first);
      const std::vector<std::vector<uint8_t>>& decoded = buffers[turn];
      // The first failure by hunk number is the one said.
      for (const std::exception_ptr& failure : pending.get())
        if (failure) std::rethrow_exception(failure);
      if (first + window < hunks)
        pending = std::async(kLaunch, decode, first + window, std::ref(buffers[turn ^ 1]));
      for (uint32_t i = 0; i < count; ++i) {
        const size_t hashed = size_t(std::min<uint64_t>(unhashed, decoded[i].size()));
        sha1.Add(decoded[i].data(), hashed);
        unhashed -= hashed;
        const uint64_t hunkFrame = uint64_t(first + i) * framesPerHunk;
        for (uint32_t frame = 0; frame < framesPerHunk;) {
          const uint64_t at = hunkFrame + frame;
          while (track < tracks.size() && at >= tracks[track].firstFrame + tracks[track].frames)
            ++track;
          if (track == tracks.size()) break;
          if (at < tracks[track].firstFrame) { // a track's padding
            ++frame;
            continue;
          }
          const ChdTrack& t = tracks[track];
          const uint32_t run =
              uint32_t(std::min<uint64_t>(framesPerHunk - frame, t.firstFrame + t.frames - at));
          sectors.resize(size_t(run) * kSectorBytes);
          for (uint32_t f = 0; f < run; ++f) {
            const uint8_t* from = &decoded[i][size_t(frame + f) * kChdFrameBytes];
            uint8_t* to = &sectors[size_t(f) * kSectorBytes];
            if (t.audio)
              for (uint32_t b = 0; b < kSectorBytes; b += 2) {
                to[b] = from[b + 1];
                to[b + 1] = from[b];
              }
            else
              std::memcpy(to, from, kSectorBytes);
          }
          if (std::fwrite(sectors.data(), 1, sectors.size(), files[track].get()) != sectors.size())
            throw RipError("cannot write " + names[track] + " to unpack the CHD in");
          frame += run;
        }
      }
      progress(uint64_t(first + count) * framesPerHunk, uint64_t(hunks) * framesPerHunk);
    }
    // An uncompressed CHD's header gives no SHA-1 (zeros).
    static const uint8_t kNone[20] = {};
    if (std::memcmp(chd->dataSha1(), kNone, 20) != 0 &&
        std::memcmp(sha1.Finish().sha1, chd->dataSha1(), 20) != 0)
      throw RipError(chdPath + " is damaged: the SHA-1 of its data is not the one its header "
                               "gives, though every hunk's CRC matches");
    for (size_t i = 0; i < files.size(); ++i)
      if (!files[i].Close()) throw RipError("cannot write " + names[i] + " to unpack the CHD in");
    cuePath_ = (fs::path(folder_) / "disc.cue").string();
    if (toolsystem::WriteWholeFile(cuePath_, Cue(*chd)) != toolsystem::FileWrite::Done)
      throw RipError("cannot write " + cuePath_ + " to unpack the CHD in");
    const size_t slash = chdPath.find_last_of("/\\");
    describe_ = (slash == std::string::npos ? chdPath : chdPath.substr(slash + 1)) + " (a CHD of " +
                std::to_string(tracks.size()) + " track(s), " + std::to_string(chd->hunkCount()) +
                " hunks, every one checked)";
  } catch (...) {
    toolsystem::RemoveTree(folder_);
    throw;
  }
}

UnpackedChd::~UnpackedChd() { toolsystem::RemoveTree(folder_); }

} // namespace vellisk::ripcd
