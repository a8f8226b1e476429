#include "tools/stripiso/stripiso_command.h"

#include "tools/cdxa/disc_log.h"
#include "tools/cdxa/sector_format.h"
#include "tools/cdxa/tool_paths.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace vellisk::stripiso {

namespace {

constexpr const char* kUsage =
    "usage: stripiso s 2352 IMAGE OUTPUT\n"
    "  Writes the data track of IMAGE (disc.img of buildcd) to OUTPUT as raw 2352-byte sectors from\n"
    "  sector 0, and a cue sheet beside it with the extension .cue.\n";
constexpr size_t kCopySectors = 448; // about 1 MiB a read: large reads, still within the cache

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

size_t NameStart(const std::string& path) {
  const size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? 0 : separator + 1;
}

cdxa::ImageFacts ReadHeader(std::FILE* image, const std::string& path) {
  uint8_t header[cdxa::kImageHeaderSize];
  std::string problem;
  const size_t got = std::fread(header, 1, sizeof(header), image);
  auto facts = cdxa::DecodeImageHeader(header, got, problem);
  if (!facts) throw std::runtime_error(path + ": " + problem);
  return *facts;
}

void WriteAll(std::FILE* file, const void* bytes, size_t size, const std::string& path) {
  if (std::fwrite(bytes, 1, size, file) != size) throw std::runtime_error("cannot write " + path);
}

// Writes to a file beside the target and puts it in place at the end, so the input is read whole
// even if the output names the same file, and a failure leaves no half-written output.
class OutputFile {
public:
  explicit OutputFile(std::string path) : path_(std::move(path)), temporary_(path_ + ".part") {
    file_ = std::fopen(cdxa::SystemPathOf(temporary_).c_str(), "wb");
    if (!file_) throw std::runtime_error("cannot create " + path_);
  }
  ~OutputFile() {
    if (file_) std::fclose(file_);
    if (!committed_) std::remove(cdxa::SystemPathOf(temporary_).c_str());
  }
  std::FILE* get() const { return file_; }
  void Commit() {
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    const std::string target = cdxa::SystemPathOf(path_);
    std::remove(target.c_str());
    if (!closed || std::rename(cdxa::SystemPathOf(temporary_).c_str(), target.c_str()) != 0)
      throw std::runtime_error("cannot write " + path_);
    committed_ = true;
  }

private:
  std::string path_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  bool committed_ = false;
};

void CopySectors(std::FILE* image, const std::string& imagePath, const cdxa::ImageFacts& facts,
                 OutputFile& output, const std::string& outputPath, std::ostream& out) {
  std::vector<uint8_t> buffer(kCopySectors * cdxa::kRawSectorSize);
  auto last = std::chrono::steady_clock::now();
  for (uint32_t done = 0; done < facts.sectorCount;) {
    const size_t want = std::min<size_t>(kCopySectors, facts.sectorCount - done);
    if (std::fread(buffer.data(), cdxa::kRawSectorSize, want, image) != want)
      throw std::runtime_error(imagePath + " ends after fewer than its " + std::to_string(facts.sectorCount) +
                               " sectors");
    WriteAll(output.get(), buffer.data(), want * cdxa::kRawSectorSize, outputPath);
    done += uint32_t(want);
    const auto now = std::chrono::steady_clock::now();
    if (now - last >= std::chrono::seconds(1)) {
      last = now;
      out << "stripiso: " << done << " of " << facts.sectorCount << " sectors" << std::endl;
    }
  }
}

} // namespace

std::string CuePathFor(const std::string& output) {
  const size_t name = NameStart(output);
  const size_t dot = output.find_last_of('.');
  const std::string stem = dot != std::string::npos && dot > name ? output.substr(0, dot) : output;
  return stem + ".cue";
}

std::string CueSheetText(const cdxa::ImageFacts& facts, const std::string& binaryName) {
  std::string text;
  if (!facts.catalog.empty()) text += "CATALOG " + facts.catalog + "\r\n";
  text += "FILE \"" + binaryName + "\" BINARY\r\n";
  text += "  TRACK 01 MODE2/2352\r\n";
  text += "    INDEX 01 00:00:00\r\n";
  return text;
}

int RunStripiso(const std::vector<std::string>& arguments, std::ostream& shown, std::ostream& shownErr) {
  if (arguments.size() != 4 || arguments[0] != "s" || arguments[1] != "2352" || arguments[2].empty() ||
      arguments[3].empty()) {
    shown << kUsage;
    return 1;
  }
  cdxa::DiscLog log("stripiso", cdxa::LogStart::Append, shown, shownErr);
  std::ostream& out = log.out();
  std::ostream& err = log.err();
  const std::string& imagePath = arguments[2];
  const std::string& outputPath = arguments[3];
  const std::string cuePath = CuePathFor(outputPath);
  try {
    FileHandle image(std::fopen(cdxa::SystemPathOf(imagePath).c_str(), "rb"));
    if (!image) throw std::runtime_error("cannot open " + imagePath);
    const cdxa::ImageFacts facts = ReadHeader(image.get(), imagePath);

    OutputFile binary(outputPath);
    CopySectors(image.get(), imagePath, facts, binary, outputPath, out);
    OutputFile cue(cuePath);
    const std::string sheet = CueSheetText(facts, outputPath.substr(NameStart(outputPath)));
    WriteAll(cue.get(), sheet.data(), sheet.size(), cuePath);
    image.reset();
    binary.Commit();
    cue.Commit();
    out << "stripiso: wrote " << outputPath << " (" << facts.sectorCount << " sectors of 2352 bytes) and "
        << cuePath << std::endl;
    return 0;
  } catch (const std::exception& failure) {
    err << "stripiso: " << failure.what() << std::endl;
    return 1;
  }
}

} // namespace vellisk::stripiso
