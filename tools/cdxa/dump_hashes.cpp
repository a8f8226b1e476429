/*
 * Computes the CRC-32, MD5 and SHA-1 of a dump's tracks and of its whole image, and writes, reads
 * and compares the results. The bytes come either from pieces of files, which HashDump reads
 * itself, or in batches through a DumpHasher. Both ways run one hasher per kind of hash, so the
 * kinds can work in parallel without sharing state, and then merge the partial digests through
 * TakeKind. The text writer and reader use the same field order, and DigestDifferences walks two
 * track lists that must both ascend by number.
 */
#include "tools/cdxa/dump_hashes.h"

#include "tools/cdxa/parallel_jobs.h"
#include "tools/system/page_buffer.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <functional>
#include <vector>

namespace vellisk::cdxa {

using toolsystem::ContentDigest;
using toolsystem::ContentHasher;

namespace {

// Large enough that a read is a small part of the cost, small enough to stay in the cache.
constexpr size_t kReadBytes = size_t(1) << 21;

// One kind of hash over every piece, for the tracks each on its own or for the image (every piece
// one after the other): the two are separate passes, so that each runs on a thread of its own.
DumpDigests HashOneKind(const std::vector<HashedBytes>& pieces, unsigned kind, bool image) {
  DumpDigests digests;
  ContentHasher hasher(kind);
  toolsystem::PageBuffer buffer(kReadBytes + toolsystem::PageBuffer::kPageBytes);
  for (const HashedBytes& piece : pieces) {
    // Sectors that no track names count for the image alone. The image pass takes them in their
    // place among the pieces.
    if (!image && piece.number == 0) continue;
    toolsystem::DataFileFault fault;
    toolsystem::FileHandle file(toolsystem::OpenDataFile(piece.file, fault));
    if (!file) throw std::runtime_error(toolsystem::DataFileProblem(fault, piece.shown));
    for (uint64_t done = 0; done < piece.size;) {
      // The minimum is taken in 64 bits and narrowed afterwards, so a piece of 4 GiB or more is
      // not cut short where size_t has 32 bits. A piece of 5 MiB is read as 2, 2 and 1 MiB.
      const size_t bytes = size_t(std::min<uint64_t>(kReadBytes, piece.size - done));
      buffer.StartAt(piece.offset + done);
      if (!toolsystem::ReadAt(file.get(), piece.offset + done, buffer.data(), bytes))
        throw std::runtime_error("cannot read " + piece.shown + " at byte " +
                                 std::to_string(piece.offset + done));
      hasher.Add(buffer.data(), bytes);
      done += bytes;
    }
    // One hasher serves all the tracks: finishing it here closes this piece's digest before the
    // next piece adds bytes. A piece of size 0 skips the read loop and still gets its entry, so
    // the three passes list the same tracks.
    if (!image) digests.tracks.push_back({piece.number, hasher.Finish()});
  }
  if (image) digests.image = hasher.Finish();
  return digests;
}

// Each kind's hash from the digest that computed it.
void TakeKind(unsigned kind, const ContentDigest& from, ContentDigest& into) {
  // A hasher made for one kind fills only that hash, so three calls, one per kind, complete
  // `into`. The size is the same in each and is simply written again.
  into.size = from.size;
  if (kind == toolsystem::kCrc32) into.crc32 = from.crc32;
  if (kind == toolsystem::kMd5) std::memcpy(into.md5, from.md5, sizeof(from.md5));
  if (kind == toolsystem::kSha1) std::memcpy(into.sha1, from.sha1, sizeof(from.sha1));
}

// The highest byte goes first whatever the processor's byte order: 0x1A2B3C4D gives "1a2b3c4d".
// ReadDigest puts the bytes back together in the same order.
std::string Crc32Hex(uint32_t value) {
  const uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8),
                            uint8_t(value)};
  return toolsystem::HexOf(bytes, 4);
}

bool ReadDigest(std::istringstream& words, ContentDigest& digest) {
  std::string size, crc, md5, sha1, rest;
  // Exactly four words are accepted, and a fifth is an error. The CR of a CR LF line end counts as
  // white space here, so it does no harm.
  if (!(words >> size >> crc >> md5 >> sha1) || (words >> rest)) return false;
  // std::stoull would accept a sign and throws on overflow. Digits alone, at most 12 of them, rule
  // out both.
  if (size.empty() || size.find_first_not_of("0123456789") != std::string::npos || size.size() > 12)
    return false;
  digest.size = std::stoull(size);
  uint8_t crcBytes[4];
  if (!HexBytes(crc, crcBytes, 4)) return false;
  digest.crc32 = uint32_t(crcBytes[0]) << 24 | uint32_t(crcBytes[1]) << 16 |
                 uint32_t(crcBytes[2]) << 8 | crcBytes[3];
  // On failure `digest` may already be partly filled, so a caller must not use it after false.
  return HexBytes(md5, digest.md5, 16) && HexBytes(sha1, digest.sha1, 20);
}

std::string DigestWords(const ContentDigest& digest) {
  return std::to_string(digest.size) + " " + Crc32Hex(digest.crc32) + " " +
         toolsystem::HexOf(digest.md5, 16) + " " + toolsystem::HexOf(digest.sha1, 20);
}

} // namespace

DumpDigests HashDump(const std::vector<HashedBytes>& pieces) {
  // An image of one track and nothing else is that track: hashed once.
  size_t tracks = 0;
  for (const HashedBytes& piece : pieces) tracks += piece.number > 0;
  // Both conditions are needed: one track beside a piece numbered 0 makes two pieces, and the
  // image then holds bytes that the track lacks and needs its own pass.
  const bool imageIsTrack = tracks == 1 && pieces.size() == 1;
  const unsigned kinds[] = {toolsystem::kCrc32, toolsystem::kMd5, toolsystem::kSha1};
  DumpDigests byKind[3], imageByKind[3];
  std::vector<std::function<void()>> jobs;
  for (size_t k = 0; k < 3; ++k) {
    // `k` is captured by value because the loop changes it before the job runs. The rest is
    // captured by reference, and each job writes only its own array element, so the jobs need no
    // lock.
    jobs.push_back([&, k] { byKind[k] = HashOneKind(pieces, kinds[k], false); });
    if (!imageIsTrack)
      jobs.push_back([&, k] { imageByKind[k] = HashOneKind(pieces, kinds[k], true); });
  }
  // Failures are rethrown before the merge, since a failed job leaves its element empty and the
  // loops below would index tracks that are not there.
  for (const std::exception_ptr& failure : RunJobs(jobs))
    if (failure) std::rethrow_exception(failure);
  DumpDigests digests;
  // The three passes went over the same pieces, so their track lists agree in length and order,
  // and the first can stand for all.
  digests.tracks.resize(byKind[0].tracks.size());
  for (size_t k = 0; k < 3; ++k) {
    TakeKind(kinds[k], imageIsTrack ? byKind[k].tracks.front().digest : imageByKind[k].image,
             digests.image);
    for (size_t t = 0; t < digests.tracks.size(); ++t) {
      digests.tracks[t].number = byKind[k].tracks[t].number;
      TakeKind(kinds[k], byKind[k].tracks[t].digest, digests.tracks[t].digest);
    }
  }
  return digests;
}

DumpHasher::DumpHasher(std::vector<int> trackNumbers) : numbers_(std::move(trackNumbers)) {
  const unsigned kinds[] = {toolsystem::kCrc32, toolsystem::kMd5, toolsystem::kSha1};
  for (size_t k = 0; k < 3; ++k) {
    kinds_[k].kind = kinds[k];
    kinds_[k].tracks = std::make_unique<ContentHasher>(kinds[k]);
    // With a single track no image hasher is made. Finish then uses that track's digest for the
    // image as well.
    if (numbers_.size() > 1) kinds_[k].image = std::make_unique<ContentHasher>(kinds[k]);
  }
}

void DumpHasher::AddJobs(const std::vector<Bytes>& batch,
                         std::vector<std::function<void()>>& jobs) {
  // Within a batch, the track job and the image job of a kind touch different members, so they can
  // all run together. The jobs of two batches would share hashers and `track`, hence the need to
  // finish one batch before starting the next. The jobs also refer to this object, which must
  // outlive them.
  for (Kind& kind : kinds_) {
    // If bytes of track index 2 follow those of index 0, the loop finishes 0 and then 1, and 1
    // gets the digest of no bytes. `track` and the length of `done` advance together, so done[t]
    // belongs to numbers_[t].
    jobs.push_back([&kind, &batch] {
      for (const Bytes& bytes : batch) {
        // A track ends where a later one's bytes begin, tracks that gave none included.
        for (; kind.track < bytes.track; ++kind.track) kind.done.push_back(kind.tracks->Finish());
        kind.tracks->Add(bytes.data, bytes.size);
      }
    });
    if (kind.image)
      jobs.push_back([&kind, &batch] {
        for (const Bytes& bytes : batch) kind.image->Add(bytes.data, bytes.size);
      });
  }
}

DumpDigests DumpHasher::Finish() {
  DumpDigests digests;
  digests.tracks.resize(numbers_.size());
  for (Kind& kind : kinds_) {
    // No later bytes arrive to close the last track, so it is finished here, along with any tracks
    // after it that gave no bytes.
    for (; kind.done.size() < numbers_.size(); ++kind.track)
      kind.done.push_back(kind.tracks->Finish());
    for (size_t t = 0; t < numbers_.size(); ++t) {
      digests.tracks[t].number = numbers_[t];
      TakeKind(kind.kind, kind.done[t], digests.tracks[t].digest);
    }
    TakeKind(kind.kind, kind.image ? kind.image->Finish() : kind.done.front(), digests.image);
  }
  return digests;
}

std::optional<int> WholeFileAmong(const std::vector<HashedBytes>& pieces, const std::string& file,
                                  uint64_t size) {
  std::vector<const HashedBytes*> held;
  for (const HashedBytes& piece : pieces)
    if (piece.file == file) held.push_back(&piece);
  if (held.empty()) return std::nullopt;
  uint64_t at = 0;
  for (const HashedBytes* piece : held) {
    // The file's pieces must follow one another from byte 0 without gap or overlap, in the order
    // of `pieces`. Pieces of 1000 and 500 bytes need offsets 0 and 1000, and a file size of 1500.
    if (piece->offset != at) return std::nullopt;
    at += piece->size;
  }
  if (at != size) return std::nullopt;
  if (held.size() == 1 && held.front()->number > 0) return held.front()->number;
  // Two tracks that fill one file are the image only if no other file has a piece. If a third
  // track lies elsewhere, no digest covers exactly this file, and the result is empty.
  if (held.size() == pieces.size()) return 0;
  return std::nullopt;
}

// The pointer leads into `digests` and holds only as long as that object lives and its track list
// is not changed.
const ContentDigest* DigestOf(const DumpDigests& digests, int number) {
  if (number == 0) return &digests.image;
  for (const TrackDigest& track : digests.tracks)
    if (track.number == number) return &track.digest;
  return nullptr;
}

std::string DigestText(const ContentDigest& digest) {
  return std::to_string(digest.size) + " bytes, CRC-32 " + Crc32Hex(digest.crc32) + ", MD5 " +
         toolsystem::HexOf(digest.md5, 16) + ", SHA-1 " + toolsystem::HexOf(digest.sha1, 20);
}

std::string DumpDigestsText(const DumpDigests& digests) {
  // The leading `;` makes this line a comment that ReadDumpDigests drops.
  std::string text =
      "; the original image's hashes, each track as a dump's track file holds it\r\n";
  for (const TrackDigest& track : digests.tracks)
    text += "TRACK " + std::to_string(track.number) + " " + DigestWords(track.digest) + "\r\n";
  text += "IMAGE " + DigestWords(digests.image) + "\r\n";
  // The holder stands last because it is read back as the rest of the line, so it may contain
  // blanks.
  for (const ProtectedSector& sector : digests.protectedSectors)
    text += "SECTOR " + std::to_string(sector.sector) + " " + Crc32Hex(sector.crc32) + " " +
            sector.holder + "\r\n";
  return text;
}

DumpDigests ReadDumpDigests(const std::string& text, const std::string& shown) {
  DumpDigests digests;
  bool image = false;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const size_t comment = line.find(';');
    if (comment != std::string::npos) line.erase(comment);
    std::istringstream words(line);
    std::string keyword;
    // Blank lines and lines with only a comment are skipped but still counted, so the numbers in
    // error messages match the file.
    if (!(words >> keyword)) continue;
    const auto fail = [&](const std::string& what) {
      return std::runtime_error(shown + ":" + std::to_string(number) + ": " + what);
    };
    if (keyword == "TRACK") {
      int track = 0;
      if (!(words >> track) || track < 1 || track > 99) throw fail("no track number from 1 to 99");
      // Strictly ascending numbers also exclude duplicates, and DigestDifferences relies on this
      // order.
      if (!digests.tracks.empty() && track <= digests.tracks.back().number)
        throw fail("track " + std::to_string(track) + " does not follow the track before it");
      TrackDigest digest{track, {}};
      if (!ReadDigest(words, digest.digest))
        throw fail("not a size, a CRC-32, an MD5 and a SHA-1 in hexadecimal");
      digests.tracks.push_back(digest);
    } else if (keyword == "IMAGE") {
      if (image) throw fail("a second IMAGE line");
      if (!ReadDigest(words, digests.image))
        throw fail("not a size, a CRC-32, an MD5 and a SHA-1 in hexadecimal");
      image = true;
    } else if (keyword == "SECTOR") {
      ProtectedSector sector;
      std::string crc;
      uint8_t bytes[4];
      // std::ws skips the blanks before the holder, and a CR too. If nothing follows the CRC-32,
      // the stream is then at its end and getline fails, so a missing holder is reported.
      if (!(words >> sector.sector >> crc) || !HexBytes(crc, bytes, 4) || !(words >> std::ws) ||
          !std::getline(words, sector.holder) || sector.holder.empty())
        throw fail("not a sector number, a CRC-32 and the file that held it");
      // The lines were split at LF, so the CR is still at the end of the holder and would
      // otherwise become part of the name.
      while (!sector.holder.empty() &&
             (sector.holder.back() == '\r' || sector.holder.back() == ' '))
        sector.holder.pop_back();
      sector.crc32 =
          uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
      digests.protectedSectors.push_back(sector);
    } else {
      throw fail("\"" + keyword + "\" is none of TRACK, IMAGE and SECTOR");
    }
  }
  // The IMAGE line is the only one required, so empty text is an error while a text without TRACK
  // lines is accepted.
  if (!image) throw std::runtime_error(shown + " holds no IMAGE line");
  return digests;
}

bool HexBytes(const std::string& word, uint8_t* into, size_t size) {
  if (word.size() != size * 2) return false;
  for (size_t i = 0; i < size * 2; ++i) {
    const char c = word[i];
    const int value = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (value < 0) return false;
    // The even digit overwrites the byte and the odd one is merged into it: "1a" gives 0x10, then
    // 0x1A. `into` therefore needs no clearing, but after a bad digit it may hold the bytes
    // decoded before it.
    into[i / 2] = uint8_t(i % 2 == 0 ? value << 4 : (into[i / 2] | value));
  }
  return true;
}

bool SameDigest(const ContentDigest& a, const ContentDigest& b) {
  return a.size == b.size && a.crc32 == b.crc32 && std::memcmp(a.md5, b.md5, 16) == 0 &&
         std::memcmp(a.sha1, b.sha1, 20) == 0;
}

std::vector<std::string> DigestDifferences(const DumpDigests& rebuilt,
                                           const DumpDigests& original) {
  std::vector<std::string> differences;
  size_t r = 0, o = 0;
  // The lists are merged by track number. With 1 and 3 rebuilt and 1 and 2 in the original, track
  // 1 is compared, 2 is reported missing, and 3, with the original's list used up, is new.
  while (r < rebuilt.tracks.size() || o < original.tracks.size()) {
    const TrackDigest* made = r < rebuilt.tracks.size() ? &rebuilt.tracks[r] : nullptr;
    const TrackDigest* was = o < original.tracks.size() ? &original.tracks[o] : nullptr;
    if (made && (!was || made->number < was->number)) {
      differences.push_back("track " + std::to_string(made->number) +
                            " is new: the original had no such track");
      ++r;
    } else if (was && (!made || was->number < made->number)) {
      differences.push_back("track " + std::to_string(was->number) + " of the original is missing");
      ++o;
    } else {
      if (!SameDigest(made->digest, was->digest))
        differences.push_back("track " + std::to_string(made->number) +
                              " differs: " + DigestText(made->digest) +
                              ", where the original had " + DigestText(was->digest));
      ++r;
      ++o;
    }
  }
  // A track that differs usually changes the image too, so the image is reported only when the
  // tracks show nothing, as when the difference lies in sectors that no track names. The protected
  // sectors are not compared.
  if (differences.empty() && !SameDigest(rebuilt.image, original.image))
    differences.push_back("the image differs: " + DigestText(rebuilt.image) +
                          ", where the original had " + DigestText(original.image));
  return differences;
}

} // namespace vellisk::cdxa
