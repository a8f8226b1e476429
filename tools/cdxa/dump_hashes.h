// The hashes by which users check a dump: each track's size, CRC-32, MD5 and SHA-1 as a dump's
// per-track file holds it, and the same for the whole image (its tracks one after the other, as
// one .bin of every track holds them). ripcd hashes the image it reads and keeps the result in the
// rip as original-hashes.txt; stripiso hashes the disc it writes and compares it with that file.
//
// original-hashes.txt, one line a hash, CR LF, `;` begins a comment:
//
//   TRACK n SIZE CRC32 MD5 SHA1    track n (1 the data track), its size in bytes and its hashes in
//                                  lower-case hexadecimal
//   IMAGE SIZE CRC32 MD5 SHA1      every track together
//   SECTOR n CRC32 HOLDER          a sector whose sub-channel the rip's .sbi or .lsd gives: its
//                                  number from the data track's sector 0, the CRC-32 of its 2352
//                                  bytes, and the file that held it (\DATA\X.BIN) or -
#pragma once
#include "tools/system/tool_system.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vellisk::cdxa {

using ContentHasherPtr = std::unique_ptr<toolsystem::ContentHasher>;

inline constexpr const char* kHashesFileName = "original-hashes.txt";

// Bytes of one file that a track (or, with number 0, the image alone) holds.
struct HashedBytes {
  int number = 0;    // the track; 0: part of the image only (sectors that no track names)
  std::string file;  // in the system's form
  std::string shown; // for messages
  uint64_t offset = 0;
  uint64_t size = 0;
};

struct TrackDigest {
  int number = 0;
  toolsystem::ContentDigest digest;
};

struct ProtectedSector {
  uint32_t sector = 0;
  uint32_t crc32 = 0;
  std::string holder; // the file of the volume that holds it, or "-"
};

struct DumpDigests {
  std::vector<TrackDigest> tracks;
  toolsystem::ContentDigest image;
  std::vector<ProtectedSector> protectedSectors;
};

// Reads the pieces, in order, and hashes each track and all of them together, each hash of the
// tracks and of the image on a thread of its own (an image of one track is hashed once). Throws
// std::runtime_error naming the file that cannot be read.
DumpDigests HashDump(const std::vector<HashedBytes>& pieces);

// The same digests of a dump whose tracks' bytes arrive in order, a batch at a time, from a reader
// that makes them (an unpacked CHD): each kind of hash of the tracks, and of the image when there
// is more than one track, is a job of its own for each batch. Every job of a batch must end
// before the next batch's jobs start.
class DumpHasher {
public:
  explicit DumpHasher(std::vector<int> trackNumbers);
  DumpHasher(const DumpHasher&) = delete;
  DumpHasher& operator=(const DumpHasher&) = delete;

  struct Bytes {
    size_t track = 0; // index into the track numbers, never lower than the piece before it
    const uint8_t* data = nullptr;
    size_t size = 0;
  };
  // Jobs that hash `batch` (which must stay as it is until they end), added to `jobs`.
  void AddJobs(const std::vector<Bytes>& batch, std::vector<std::function<void()>>& jobs);
  // Every track's digest and the image's, once the last batch's jobs have ended.
  DumpDigests Finish();

private:
  struct Kind {
    unsigned kind = 0;
    ContentHasherPtr tracks, image;
    size_t track = 0; // the track its hasher of tracks is at
    std::vector<toolsystem::ContentDigest> done;
  };
  std::vector<int> numbers_;
  Kind kinds_[3];
};

// Whether `file` (in the system's form, `size` bytes) is hashed whole among `pieces`, so that its
// digest need not be taken again: the number of the track whose one piece it is from its first
// byte to its last, or 0 where it holds every piece of the image in order; nothing else.
std::optional<int> WholeFileAmong(const std::vector<HashedBytes>& pieces, const std::string& file,
                                  uint64_t size);
// The digest of track `number`, or of the image for 0; null for a track the digests lack.
const toolsystem::ContentDigest* DigestOf(const DumpDigests& digests, int number);

// "123456 bytes, CRC-32 1a2b3c4d, MD5 ..., SHA-1 ..."
std::string DigestText(const toolsystem::ContentDigest& digest);

// The lines of original-hashes.txt, and back; a line that is none of them is an error naming the
// file's line (`shown`:LINE: what).
std::string DumpDigestsText(const DumpDigests& digests);
DumpDigests ReadDumpDigests(const std::string& text, const std::string& shown);

// `size` bytes from 2 * size hexadecimal digits of either case; false for any other word.
bool HexBytes(const std::string& word, uint8_t* into, size_t size);

bool SameDigest(const toolsystem::ContentDigest& a, const toolsystem::ContentDigest& b);

// What differs between a rebuilt disc and the original: one line per track that differs, is
// missing or was added ("track 2: 1000 bytes, ... where the original had ..."); empty when every
// track and the image match.
std::vector<std::string> DigestDifferences(const DumpDigests& rebuilt, const DumpDigests& original);

} // namespace vellisk::cdxa
