#include "support/whole_files.h"

#include "platform/files.h"
#include "platform/folders.h"
#include "support/messages.h"
#include "support/paths.h"

namespace vellisk {

namespace {

// Byte-mode stream that closes itself.
struct Stream {
  std::FILE* file;
  explicit Stream(std::FILE* f) : file(f) {}
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  ~Stream() {
    if (file) std::fclose(file);
  }
  bool Close() {
    const bool ok = std::fclose(file) == 0;
    file = nullptr;
    return ok;
  }
};

int32_t SizeOfOpen(std::FILE* file) {
  std::fseek(file, 0, SEEK_END);
  return int32_t(std::ftell(file));
}

int ReportExtractFailure() {
  ShowMessage(kProductCaption, kFailFormat, "Extract()");
  return 1;
}

} // namespace

void WriteTextAt(std::FILE* file, int32_t position, const char* format, ...) {
  if (!file) return;
  std::va_list args;
  va_start(args, format);
  const std::string text = FormatStringV(format, args);
  va_end(args);
  if (position != -1) std::fseek(file, position, SEEK_SET);
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), file);
}

void MakeFolders(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string path = FormatStringV(format, args);
  va_end(args);
  const std::string current = platform::CurrentDirectory();
  if (path.find_first_of("/\\") == std::string::npos)
    path = FormatString("%s\\%s", current.c_str(), path.c_str());
  std::string folder = DirectoryOfPath(path);
  if (!platform::HasDrive(folder))
    folder = FormatString("%s\\%s", current.c_str(), folder.c_str());
  platform::CreateFolderChain(folder);
}

std::optional<std::vector<unsigned char>> LoadFile(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const std::string path = FormatStringV(format, args);
  va_end(args);
  Stream in(platform::OpenStream(path, "rb"));
  if (!in.file) return std::nullopt;
  const int32_t size = SizeOfOpen(in.file);
  std::vector<unsigned char> data(size > 0 ? size_t(size) : 0);
  std::fseek(in.file, 0, SEEK_SET);
  if (!data.empty()) {
    const size_t got = std::fread(data.data(), 1, data.size(), in.file);
    // A file that shrank meanwhile: what is missing reads as zero bytes, as from a short read.
    if (got < data.size()) std::fill(data.begin() + std::ptrdiff_t(got), data.end(), 0);
  }
  return data;
}

int32_t GetSize(const std::string& path) {
  Stream in(platform::OpenStream(path, "rb"));
  if (!in.file) return ShowAppMessage(kFailFormat, "GetSize()");
  return SizeOfOpen(in.file);
}

int Extract(const unsigned char* data, int32_t size, const char* format, ...) {
  if (!data) return ReportExtractFailure();
  std::va_list args;
  va_start(args, format);
  const std::string path = FormatStringV(format, args);
  va_end(args);
  MakeFolders("%s", DirectoryOfPath(path).c_str());

  // An existing target that cannot be opened for writing is refused as a direct open would be.
  if (std::FILE* existing = platform::OpenStream(path, "rb")) {
    std::fclose(existing);
    Stream probe(platform::OpenStream(path, "r+b"));
    if (!probe.file) return ReportExtractFailure();
  }

  const std::string temporary = path + ".vellisk-new";
  Stream out(platform::OpenStream(temporary, "wb"));
  if (!out.file) return ReportExtractFailure();
  const size_t count = size > 0 ? size_t(size) : 0;
  bool written = count == 0 || std::fwrite(data, 1, count, out.file) == count;
  written = platform::FlushToDisk(out.file) && written;
  written = out.Close() && written;
  if (!written || !platform::ReplaceFileWith(temporary, path)) {
    platform::RemoveFileAt(temporary);
    return ReportExtractFailure();
  }
  return 0;
}

} // namespace vellisk
