/*
 * Unpacks a CHD into a temporary folder as one BIN file for each track with a cue sheet, so that
 * it can be read like any such image. The constructor does all the work: decoded hunks are turned
 * into the tracks' bytes, then hashed and written, with neighbouring windows of hunks overlapping
 * in time. The hash in the header is compared once everything has been through. Afterwards the
 * object translates messages about the temporary files back to the CHD and tells whether given
 * pieces are its tracks. The folder lasts as long as the object.
 */
#include "tools/ripcd/chd_image.h"

#include "tools/cdxa/dump_hashes.h"
#include "tools/cdxa/parallel_jobs.h"
#include "tools/ripcd/chd_file.h"
#include "tools/ripcd/path_names.h"
#include "tools/ripcd/rip_error.h"
#include "tools/system/tool_system.h"

#include <algorithm>
#include <atomic>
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
constexpr uint32_t kMostWindowBytes = 32u << 20;

// There are 75 frames to a second and 4500 to a minute: 4650 gives 01:02:00.
std::string CueTime(uint64_t frames) {
  char text[16];
  std::snprintf(text, sizeof(text), "%02u:%02u:%02u", unsigned(frames / 4500),
                unsigned(frames / 75 % 60), unsigned(frames % 75));
  return text;
}

// Used both for the files and in the cue sheet, so the two agree.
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
    // True only when the folder was newly made, so a name already taken leads to another number
    // and no existing folder is used.
    if (fs::create_directory(folder, failed)) return folder.string();
  }
  throw RipError("cannot create a folder in " + base.string() + " to unpack the CHD in");
}

// Each track has a file of its own, so its times start from zero there. A pregap held in the file
// lies between INDEX 00 and INDEX 01: 150 frames put INDEX 01 at 00:02:00. One that is not held
// becomes a PREGAP line, which takes no bytes of the file.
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

bool IsChdPath(const std::string& path) { return HasExtension(path, ".chd"); }

UnpackedChd::UnpackedChd(const std::string& chdPath,
                         const std::function<void(uint64_t, uint64_t)>& progress)
    : chdPath_(chdPath) {
  // Opened before the folder is made, so a CHD that is refused at this point leaves nothing to
  // remove.
  const std::unique_ptr<ChdFile> chd = ChdFile::Open(chdPath);
  folder_ = MakeFolder();
  try {
    const std::vector<ChdTrack>& tracks = chd->tracks();
    std::vector<toolsystem::FileHandle> files;
    for (const ChdTrack& track : tracks) {
      trackFiles_.push_back((fs::path(folder_) / TrackName(track.number)).string());
      trackBytes_.push_back(uint64_t(track.frames) * kSectorBytes);
    }
    cuePath_ = (fs::path(folder_) / "disc.cue").string();
    // Registered before the first file is created, so that an interrupt during the unpacking is
    // covered; the folder is listed after the files in it.
    std::vector<std::string> removed = trackFiles_;
    removed.push_back(cuePath_);
    removed.push_back(folder_);
    removedOnInterrupt_ = std::make_unique<toolsystem::RemovedOnInterrupt>(removed);
    for (size_t i = 0; i < tracks.size(); ++i) {
      files.emplace_back(toolsystem::CreateOutputFile(trackFiles_[i]));
      if (!files.back())
        throw RipError("cannot create " + trackFiles_[i] + " to unpack the CHD in");
    }
    const uint32_t framesPerHunk = chd->hunkBytes() / kChdFrameBytes;
    // Every hunk of the logical data, whose SHA-1 the header gives: a byte changed where a codec
    // would not notice is found there.
    const uint32_t hunks =
        uint32_t((chd->logicalBytes() + chd->hunkBytes() - 1) / chd->hunkBytes());
    toolsystem::ContentHasher sha1(toolsystem::kSha1);
    uint64_t unhashed = chd->logicalBytes();
    std::vector<int> numbers;
    for (const ChdTrack& track : tracks) numbers.push_back(track.number);
    cdxa::DumpHasher dump(numbers);
    // A pipeline of windows of hunks: window w + 1 is decoded on every processor while window w
    // is turned into the tracks' bytes, and window w - 1 is hashed (the header's SHA-1 and the
    // dump's hashes, each on a thread of its own) and written.
    const unsigned workers = std::max(1u, std::min(toolsystem::AvailableProcessors(), 16u));
    // A window's hunks are held three times over: bounded in bytes too, for a CHD of large hunks.
    const uint32_t window =
        std::max(1u, std::min(workers * 16, uint32_t(kMostWindowBytes / chd->hunkBytes())));
    // Worker w takes hunks w, w + workers and so on: with 4 workers, worker 1 decodes 1, 5 and 9.
    // Each touches only its own buffers and failure slots, so no lock is needed. Failures are
    // returned by hunk instead of thrown, which lets the caller report the lowest one.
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
    // The pieces point into `bytes`, so that vector must not be resized while they are in use.
    struct Turned {
      std::vector<uint8_t> bytes;
      std::vector<cdxa::DumpHasher::Bytes> pieces;
      uint32_t first = 0, count = 0;
    };
    // Decoded hunks three windows' worth (decoded, turned, hashed), tracks' bytes two.
    std::vector<std::vector<uint8_t>> decodedBuffers[3] = {
        std::vector<std::vector<uint8_t>>(window), std::vector<std::vector<uint8_t>>(window),
        std::vector<std::vector<uint8_t>>(window)};
    Turned turnedBuffers[2];
    // Carried over from one window to the next: `turn` has to be called for the windows in order,
    // one at a time.
    size_t track = 0;
    // Drops the sub-code and the padding between tracks, and leaves the tracks' sectors packed one
    // after another in `into`.
    const auto turn = [&](const std::vector<std::vector<uint8_t>>& decoded, uint32_t first,
                          uint32_t count, Turned& into) {
      // Sized for the case that every frame belongs to a track, so the addresses stored in the
      // pieces hold while it is filled.
      into.bytes.resize(size_t(count) * framesPerHunk * kSectorBytes);
      into.pieces.clear();
      into.first = first;
      into.count = count;
      size_t used = 0;
      for (uint32_t i = 0; i < count; ++i) {
        const uint64_t hunkFrame = uint64_t(first + i) * framesPerHunk;
        for (uint32_t frame = 0; frame < framesPerHunk;) {
          const uint64_t at = hunkFrame + frame;
          while (track < tracks.size() && at >= tracks[track].firstFrame + tracks[track].frames)
            ++track;
          // Frames after the last track go into no file, though they still count for the header's
          // SHA-1.
          if (track == tracks.size()) break;
          if (at < tracks[track].firstFrame) { // a track's padding
            ++frame;
            continue;
          }
          const ChdTrack& t = tracks[track];
          // The longest stretch inside both the hunk and the track. With a track of 567 frames and
          // a hunk starting at frame 560, the run is 7; frame 567 is padding and the next track
          // begins at 568.
          const uint32_t run =
              uint32_t(std::min<uint64_t>(framesPerHunk - frame, t.firstFrame + t.frames - at));
          uint8_t* to = &into.bytes[used];
          for (uint32_t f = 0; f < run; ++f, to += kSectorBytes) {
            const uint8_t* from = &decoded[i][size_t(frame + f) * kChdFrameBytes];
            if (t.audio)
              for (uint32_t b = 0; b < kSectorBytes; b += 2) {
                // The CHD holds audio samples big-endian, a BIN file little-endian: the bytes 12
                // 34 become 34 12.
                to[b] = from[b + 1];
                to[b + 1] = from[b];
              }
            else
              std::memcpy(to, from, kSectorBytes);
          }
          const size_t size = size_t(run) * kSectorBytes;
          // Runs of one track adjoin in the buffer, so they grow a single piece, and a track has
          // at most one in a window.
          if (!into.pieces.empty() && into.pieces.back().track == track)
            into.pieces.back().size += size;
          else
            into.pieces.push_back({track, &into.bytes[used], size});
          used += size;
          frame += run;
        }
      }
    };
    // The jobs only read the two buffers, so they can run side by side. Calls must not overlap and
    // must follow the windows' order, because the hashes, `unhashed` and the files continue from
    // call to call. `progress` is called from here and so may run on another thread than the
    // constructor's.
    const auto hashAndWrite = [&](const std::vector<std::vector<uint8_t>>& decoded,
                                  const Turned& turned) {
      std::vector<std::function<void()>> jobs;
      jobs.push_back([&] {
        for (uint32_t i = 0; i < turned.count; ++i) {
          // The last hunk can reach past the logical data, which is all the header's hash covers.
          // For 20000 bytes in hunks of 19584, the second adds only 416.
          const size_t hashed = size_t(std::min<uint64_t>(unhashed, decoded[i].size()));
          sha1.Add(decoded[i].data(), hashed);
          unhashed -= hashed;
        }
      });
      dump.AddJobs(turned.pieces, jobs);
      jobs.push_back([&] {
        for (const cdxa::DumpHasher::Bytes& piece : turned.pieces)
          if (std::fwrite(piece.data, 1, piece.size, files[piece.track].get()) != piece.size)
            throw RipError("cannot write " + trackFiles_[piece.track] + " to unpack the CHD in");
      });
      for (const std::exception_ptr& failure : cdxa::RunJobs(jobs))
        if (failure) std::rethrow_exception(failure);
      progress(uint64_t(turned.first + turned.count) * framesPerHunk,
               uint64_t(hunks) * framesPerHunk);
    };
    // Where the system grants no thread for the next step, it is done when it is wanted. The
    // futures go before the buffers they use: a failure waits for them to end.
    constexpr auto kLaunch = std::launch::async | std::launch::deferred;
    std::future<void> hashing;
    auto decoding = std::async(kLaunch, decode, 0, std::ref(decodedBuffers[0]));
    // At w = 4, buffer 1 is turned while buffer 2 is decoded into and buffer 0, of window 3, is
    // still being hashed. Window 2 also used buffer 2, but its hashing was waited for in the round
    // before.
    for (uint32_t first = 0, w = 0; first < hunks; first += window, ++w) {
      const uint32_t count = std::min(window, hunks - first);
      const std::vector<std::vector<uint8_t>>& decoded = decodedBuffers[w % 3];
      // The first failure by hunk number is the one said.
      for (const std::exception_ptr& failure : decoding.get())
        if (failure) std::rethrow_exception(failure);
      // Started before this window is turned, so that the processors are busy meanwhile.
      if (first + window < hunks)
        decoding =
            std::async(kLaunch, decode, first + window, std::ref(decodedBuffers[(w + 1) % 3]));
      Turned& turned = turnedBuffers[w % 2];
      turn(decoded, first, count, turned);
      // Waits for the previous window, which keeps the hashing and writing in order, and throws
      // here whatever went wrong in it.
      if (hashing.valid()) hashing.get();
      hashing = std::async(kLaunch, hashAndWrite, std::cref(decoded), std::cref(turned));
    }
    if (hashing.valid()) hashing.get();
    digests_ = dump.Finish();
    // An uncompressed CHD's header gives no SHA-1 (zeros).
    static const uint8_t kNone[20] = {};
    if (std::memcmp(chd->dataSha1(), kNone, 20) != 0 &&
        std::memcmp(sha1.Finish().sha1, chd->dataSha1(), 20) != 0)
      throw RipError(chdPath + " is damaged: the SHA-1 of its data is not the one its header "
                               "gives, though every hunk's CRC matches");
    // Closed explicitly, because buffered bytes may fail to be written only at this point.
    for (size_t i = 0; i < files.size(); ++i)
      if (!files[i].Close())
        throw RipError("cannot write " + trackFiles_[i] + " to unpack the CHD in");
    if (toolsystem::WriteWholeFile(cuePath_, Cue(*chd)) != toolsystem::FileWrite::Done)
      throw RipError("cannot write " + cuePath_ + " to unpack the CHD in");
    describe_ = NameOf(chdPath) + " (a CHD of " + std::to_string(tracks.size()) + " track(s), " +
                std::to_string(chd->hunkCount()) + " hunks, every one checked)";
  } catch (...) {
    // The destructor does not run when the constructor throws, so the folder is removed here. The
    // file handles and futures were declared inside the try block and are already gone by now.
    toolsystem::RemoveTree(folder_);
    throw;
  }
}

namespace {

// `path` with / and \ exchanged.
std::string Swapped(std::string path) {
  for (char& c : path) c = c == '/' ? '\\' : c == '\\' ? '/' : c;
  return path;
}

// Compares the files themselves rather than the spelling of their paths; an error counts as
// different.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code failed;
  return fs::equivalent(a, b, failed) && !failed;
}

} // namespace

// Rewrites temporary paths so that a message speaks of the CHD: the path of "track 02.bin" becomes
// the CHD's path with " (track 02)". The folder is replaced last, since its path begins all the
// others and would otherwise break them up.
std::string UnpackedChd::AsTheChdsTracks(const std::string& message) const {
  // Each path as the messages give it: with the system's separator, and with the other one.
  std::vector<std::pair<std::string, std::string>> names;
  for (size_t i = 0; i < trackFiles_.size(); ++i) {
    char track[16];
    std::snprintf(track, sizeof(track), " (track %02d)", digests_.tracks[i].number);
    names.push_back({trackFiles_[i], chdPath_ + track});
  }
  names.push_back({cuePath_, chdPath_});
  names.push_back({folder_, chdPath_});
  std::string said = message;
  // The search goes on after the inserted text, so a CHD path that contains the searched one
  // cannot keep it going forever.
  for (const auto& [path, shown] : names)
    for (const std::string& form : {path, Swapped(path)})
      for (size_t at = said.find(form); at != std::string::npos;
           at = said.find(form, at + shown.size()))
        said.replace(at, form.size(), shown);
  return said;
}

// True only when the pieces are the unpacked track files, each whole and in the same order; the
// digests taken while unpacking then belong to the same bytes.
bool UnpackedChd::HashesAre(const std::vector<cdxa::HashedBytes>& pieces) const {
  if (pieces.size() != trackFiles_.size()) return false;
  for (size_t i = 0; i < pieces.size(); ++i)
    if (pieces[i].number != digests_.tracks[i].number || pieces[i].offset != 0 ||
        pieces[i].size != trackBytes_[i] || !SameFile(pieces[i].file, trackFiles_[i]))
      return false;
  return true;
}

// The paths handed out end with the object. The interrupt registration is a member and so still
// stands while the folder is being removed.
UnpackedChd::~UnpackedChd() { toolsystem::RemoveTree(folder_); }

} // namespace vellisk::ripcd
