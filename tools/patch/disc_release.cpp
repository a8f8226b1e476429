/*
 * Builds, tests and writes the patches that turn a recorded original image into the disc.bin
 * beside the record. Release reads the record, checks the original against it, loads both images,
 * encodes the VCDIFF patch and decodes it again in memory before writing it; a PPF patch follows
 * when both sizes are equal. ReleasePatches wraps this in a log and turns exceptions into a
 * message and the result 1. When the xdelta patch cannot be made or written, both patch names are
 * cleared from the folder as far as the system allows.
 */
#include "tools/patch/disc_release.h"

#include "tools/cdxa/disc_log.h"
#include "tools/cdxa/original_image.h"
#include "tools/patch/ppf_patch.h"
#include "tools/patch/result_file.h"
#include "tools/patch/section_compression.h"
#include "tools/patch/vcdiff_decoder.h"
#include "tools/patch/vcdiff_encoder.h"
#include "tools/patch/whole_image.h"
#include "tools/system/tool_system.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

namespace vellisk::patch {
namespace {

namespace fs = std::filesystem;

constexpr const char* kXdeltaName = "disc.xdelta";
constexpr const char* kPpfName = "disc.ppf";
constexpr const char* kDiscName = "disc.bin";
constexpr size_t kPpfDescription = 50;

std::string In(const std::string& folder, const char* name) {
  return (fs::path(folder) / name).string();
}

// Patches an earlier run left, which do not fit the disc there now: removed, and said.
void RemoveStale(const std::string& folder, std::initializer_list<const char*> names,
                 std::ostream& out) {
  // Only plain files are removed; a missing name or a folder is passed over. A failed removal is
  // reported but does not change the caller's result.
  for (const char* name : names) {
    const std::string path = In(folder, name);
    if (toolsystem::LookAt(path).kind != toolsystem::PathKind::File) continue;
    if (std::remove(path.c_str()) == 0)
      out << "patchcd: removed " << path << " of an earlier run: it does not fit this disc\n";
    else
      out << "patchcd: " << path << " of an earlier run does not fit this disc and cannot be "
          << "removed: do not release it\n";
  }
}

// The original's files joined in their order; a single file is used where it lies.
struct Source {
  // Held by pointer so that a WholeImage stays put while the vector grows.
  std::vector<std::unique_ptr<WholeImage>> files;
  std::vector<uint8_t> joined;
  // Points into `files[0]` or `joined`, so neither may change while it is in use.
  const uint8_t* data = nullptr;
  uint64_t size = 0;
};

// Loads in the record's order, which fixes the offsets the patch refers to, and stops at the first
// fault; an empty return means success. Files of 100 and 50 bytes give a size of 150, the second
// one starting at offset 100.
std::string LoadSource(const cdxa::OriginalImage& original, unsigned threads, Source& source) {
  for (const cdxa::OriginalFile& file : original.files) {
    source.files.push_back(std::make_unique<WholeImage>());
    const std::string fault = source.files.back()->Load(file.path, threads);
    if (!fault.empty()) return fault;
    source.size += source.files.back()->size();
  }
  if (source.files.size() == 1) {
    source.data = source.files[0]->data();
    return "";
  }
  source.joined.reserve(size_t(source.size));
  for (const auto& file : source.files)
    source.joined.insert(source.joined.end(), file->data(), file->data() + file->size());
  source.data = source.joined.data();
  return "";
}

int Release(const std::string& folder, std::ostream& out, std::ostream& err) {
  const std::string recordPath = In(folder, cdxa::kOriginalFileName);
  const std::string discPath = In(folder, kDiscName);
  // Every early return before the PPF step goes through this, so a failed run also clears what an
  // earlier one left.
  const auto refuse = [&](const std::string& why) {
    err << "patchcd: " << why << ": no patch is written\n";
    RemoveStale(folder, {kXdeltaName, kPpfName}, out);
    return 1;
  };
  toolsystem::DataFileFault fault;
  toolsystem::FileHandle recordFile(toolsystem::OpenDataFile(recordPath, fault));
  if (!recordFile)
    return refuse(toolsystem::LookAt(recordPath).kind == toolsystem::PathKind::Missing
                      ? recordPath + " is not there (ripcd writes it beside the rip, naming the "
                                     "image it took apart): the patch has no original"
                      : toolsystem::DataFileProblem(fault, recordPath));
  std::string text;
  char piece[4096];
  for (size_t got; (got = std::fread(piece, 1, sizeof piece, recordFile.get())) > 0;)
    text.append(piece, got);
  std::string problem;
  const cdxa::OriginalImage original = cdxa::ReadOriginalImage(text, problem);
  if (!problem.empty()) return refuse(recordPath + ": " + problem);
  problem = cdxa::CheckOriginal(original);
  if (!problem.empty()) return refuse("the original " + problem);

  const unsigned threads = toolsystem::AvailableProcessors();
  Source source;
  problem = LoadSource(original, threads, source);
  if (!problem.empty()) return refuse(problem);
  WholeImage disc;
  problem = disc.Load(discPath, threads);
  if (!problem.empty()) return refuse(problem);

  EncodeOptions options;
  options.threads = threads;
  options.compress = CompressionAvailable();
  // The record has one hash per file and none of the joined bytes, so a hash is handed over for a
  // single file only.
  if (original.files.size() == 1) options.sourceSha1 = original.files[0].sha1;
  const std::string xdelta =
      EncodePatch(source.data, source.size, disc.data(), disc.size(), options);
  // Applied before it is written: a patch that would not give this disc is never released.
  uint64_t made = 0;
  // Decoded pieces are compared as they come, so no second copy of the disc is built up here.
  // `made` counts on through a mismatch; the length is tested before memcmp so that an oversized
  // result does not read past the disc.
  bool same = true;
  problem = DecodePatch(reinterpret_cast<const uint8_t*>(xdelta.data()), xdelta.size(),
                        source.data, source.size, [&](const uint8_t* bytes, size_t size) {
                          same = same && made + size <= disc.size() &&
                                 std::memcmp(disc.data() + made, bytes, size) == 0;
                          made += size;
                          return true;
                        });
  // A result that stops early agrees in every piece, so the total must match too: 900 right bytes
  // of a 1000-byte disc leave `same` true.
  if (problem.empty() && (!same || made != disc.size()))
    problem = "it makes another image than " + discPath;
  if (!problem.empty()) return refuse("the xdelta patch made does not apply: " + problem);
  problem = WriteResult(In(folder, kXdeltaName), xdelta);
  if (!problem.empty()) return refuse(problem);
  out << "patchcd: wrote " << In(folder, kXdeltaName) << ", " << xdelta.size() << " bytes ("
      << (options.compress ? "VCDIFF with LZMA sections, as xdelta3 writes them"
                           : "VCDIFF, uncompressed: this build has no LZMA")
      << ")\n";

  if (disc.size() == source.size) {
    std::string description = "Vellisk: " + fs::path(original.image).filename().string();
    // The prefix takes 9 of the 50 characters, leaving 41 for the image's name. The cut is made
    // here so that the message below shows the same text the patch gets.
    if (description.size() > kPpfDescription) description.resize(kPpfDescription);
    const std::string ppf = MakePpf(source.data, disc.data(), disc.size(), description);
    problem = CheckPpf(ppf, source.data, disc.data(), disc.size());
    if (problem.empty()) problem = WriteResult(In(folder, kPpfName), ppf);
    if (!problem.empty()) {
      // The xdelta patch is already checked and written by now, so only the PPF name is cleared,
      // while the result is still 1.
      err << "patchcd: no PPF patch: " << problem << "\n";
      RemoveStale(folder, {kPpfName}, out);
      return 1;
    }
    out << "patchcd: wrote " << In(folder, kPpfName) << ", " << ppf.size()
        << " bytes (PPF 3.0, \"" << description << "\")\n";
  } else {
    out << "patchcd: no PPF patch: the disc holds " << disc.size() << " bytes, the original "
        << source.size << ", and a PPF patch keeps the size\n";
    RemoveStale(folder, {kPpfName}, out);
  }
  out << "patchcd: the patch applies to \"" << original.image << "\"";
  if (original.files.size() == 1) {
    out << ", " << original.files[0].size << " bytes, SHA-1 " << original.files[0].sha1 << "\n";
  } else {
    out << ": its " << original.files.size() << " files joined into one, in this order:\n";
    for (const cdxa::OriginalFile& file : original.files)
      out << "patchcd:   \"" << file.path << "\", " << file.size << " bytes, SHA-1 " << file.sha1
          << "\n";
  }
  return 0;
}

} // namespace

int ReleasePatches(const std::string& folder, std::ostream& out, std::ostream& err) {
  // Stands outside the try block so that the handler can still write to the log.
  cdxa::DiscLog log("patchcd", cdxa::LogStart::Replace, out, err, In(folder, kPatchLogName));
  try {
    return Release(folder, log.out(), log.err());
  } catch (const std::exception& failure) {
    log.err() << "patchcd: "
              << (dynamic_cast<const std::bad_alloc*>(&failure)
                      ? "the disc and its original do not fit in this program's memory"
                      : failure.what())
              << ": no patch is written\n";
    // Clears both names, even a disc.xdelta written before the exception came: memory can run out
    // in the PPF step too.
    RemoveStale(folder, {kXdeltaName, kPpfName}, log.out());
    return 1;
  }
}

} // namespace vellisk::patch
