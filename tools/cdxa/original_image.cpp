/*
 * Turns the files of an image into a text record of sizes and SHA-1 digests, and later compares
 * the files on disk with that record. RecordOriginal fills an OriginalImage, OriginalImageText
 * writes it out, ReadOriginalImage parses it back and CheckOriginal tests it. That structure is
 * all they share, and a failure comes back as text, empty meaning none.
 */
#include "tools/cdxa/original_image.h"

#include "tools/system/tool_system.h"

#include <filesystem>
#include <future>

namespace vellisk::cdxa {
namespace {

// Normalising is lexical, so links are not followed; a path that cannot be made absolute stays as
// given.
std::string Absolute(const std::string& path) {
  std::error_code failed;
  const std::filesystem::path full = std::filesystem::absolute(path, failed);
  return failed ? path : full.lexically_normal().string();
}

// The quoted path at the start of `line` (after its keyword); false without both quotes.
bool QuotedPath(std::string_view& line, std::string& path) {
  if (line.empty() || line[0] != '"') return false;
  // No escapes exist: `"a b" 5 x` gives `a b` and leaves ` 5 x`, its leading blank included.
  const size_t end = line.find('"', 1);
  if (end == std::string_view::npos) return false;
  path = std::string(line.substr(1, end - 1));
  line.remove_prefix(end + 1);
  return true;
}

bool IsHexDigest(std::string_view text) {
  if (text.size() != 40) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

} // namespace

OriginalImage RecordOriginal(const std::string& image, const std::vector<std::string>& files,
                             std::string& fault, const KnownSha1& known) {
  OriginalImage original{Absolute(image), {}};
  fault.clear();
  // SHA-1 runs through a file on one core: the files of the tracks are hashed side by side.
  std::vector<std::future<OriginalFile>> hashed;
  // The tasks hold references to `files` and `known`, valid because every future is waited for
  // before this function returns, even by an exception. `known` may be called from several threads
  // at once.
  for (const std::string& file : files)
    hashed.push_back(std::async(std::launch::async, [&file, &known] {
      OriginalFile entry{Absolute(file), 0, ""};
      if (known) {
        const toolsystem::PathFacts facts = toolsystem::LookAt(file);
        if (facts.kind == toolsystem::PathKind::File) {
          entry.size = facts.size;
          entry.sha1 = known(file, facts.size);
          // An empty answer falls through to hashing the file here.
          if (!entry.sha1.empty()) return entry;
        }
      }
      entry.sha1 = toolsystem::Sha1OfFile(file, entry.size);
      return entry;
    }));
  // Collecting by index keeps the order of the tracks whichever hash ends first; an unreadable
  // file keeps its entry, with an empty digest.
  for (size_t i = 0; i < files.size(); ++i) {
    original.files.push_back(hashed[i].get());
    if (original.files.back().sha1.empty() && fault.empty())
      fault = "cannot read \"" + files[i] + "\" to record its SHA-1";
  }
  return original;
}

std::string OriginalImageText(const OriginalImage& original) {
  std::string text = "IMAGE \"" + original.image + "\"\n";
  for (const OriginalFile& file : original.files)
    text += "FILE \"" + file.path + "\" " + std::to_string(file.size) + " " + file.sha1 + "\n";
  return text;
}

OriginalImage ReadOriginalImage(std::string_view text, std::string& fault) {
  OriginalImage original;
  fault.clear();
  // Blank lines are skipped but counted, so a reported number matches the text.
  for (size_t number = 1; !text.empty(); ++number) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const std::string whole(line);
    const auto bad = [&] {
      fault = "line " + std::to_string(number) + " cannot be read: " + whole;
      original.files.clear();
      return original;
    };
    if (line.substr(0, 6) == "IMAGE ") {
      line.remove_prefix(6);
      if (!QuotedPath(line, original.image) || !line.empty()) return bad();
    } else if (line.substr(0, 5) == "FILE ") {
      line.remove_prefix(5);
      OriginalFile file;
      if (!QuotedPath(line, file.path) || line.size() < 3 || line[0] != ' ') return bad();
      line.remove_prefix(1);
      const size_t blank = line.find(' ');
      if (blank == std::string_view::npos || blank == 0 || !IsHexDigest(line.substr(blank + 1)))
        return bad();
      for (char c : line.substr(0, blank)) {
        // The bound leaves room for one more digit: 1844674407370955160 may still take a 9 without
        // passing UINT64_MAX.
        if (c < '0' || c > '9' || file.size > (UINT64_MAX - 9) / 10) return bad();
        file.size = file.size * 10 + uint64_t(c - '0');
      }
      file.sha1 = std::string(line.substr(blank + 1));
      original.files.push_back(file);
    } else {
      return bad();
    }
  }
  // Empty text, or an IMAGE line alone, is a fault too.
  if (original.files.empty()) fault = "it names no file of the image";
  return original;
}

std::string CheckOriginal(const OriginalImage& original) {
  // Stops at the first difference. A record without files passes, so the fault from
  // ReadOriginalImage must be looked at first.
  for (const OriginalFile& file : original.files) {
    const toolsystem::PathFacts facts = toolsystem::LookAt(file.path);
    if (facts.kind == toolsystem::PathKind::Missing) return "\"" + file.path + "\" is not there";
    if (facts.kind != toolsystem::PathKind::File) return "\"" + file.path + "\" is not a file";
    // Comparing sizes first spares reading a whole file whose length already differs.
    if (facts.size != file.size)
      return "\"" + file.path + "\" holds " + std::to_string(facts.size) + " bytes, " +
             std::to_string(file.size) + " when it was ripped: it changed since";
    uint64_t size = 0;
    const std::string sha1 = toolsystem::Sha1OfFile(file.path, size);
    if (sha1.empty()) return "\"" + file.path + "\" cannot be read";
    if (sha1 != file.sha1)
      return "\"" + file.path + "\" changed since it was ripped: its SHA-1 is " + sha1 +
             ", the rip recorded " + file.sha1;
  }
  return "";
}

} // namespace vellisk::cdxa
