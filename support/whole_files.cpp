#include "support/whole_files.h"

#include "platform/files.h"
#include "platform/folders.h"
#include "support/messages.h"
#include "support/paths.h"

#include <climits>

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

// Sizes are signed 32-bit counts: a file of 2 GiB or more has no size here (a position taken
// modulo 2^32 would load a part of it, and write that part back as the whole file).
std::optional<int32_t> SizeOfOpen(std::FILE* file) {
  const std::optional<int64_t> size = platform::StreamSize(file);
  if (!size || *size < 0 || *size > INT32_MAX) return std::nullopt;
  return int32_t(*size);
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
  if (!platform::HasDrive(folder)) folder = FormatString("%s\\%s", current.c_str(), folder.c_str());
  platform::CreateFolderChain(folder);
}

std::optional<std::vector<unsigned char>> LoadFile(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const std::string path = FormatStringV(format, args);
  va_end(args);
  Stream in(platform::OpenStream(path, "rb"));
  if (!in.file) return std::nullopt;
  const std::optional<int32_t> size = SizeOfOpen(in.file);
  if (!size) return std::nullopt;
  std::vector<unsigned char> data(static_cast<size_t>(*size));
  if (!data.empty()) {
    const size_t got = std::fread(data.data(), 1, data.size(), in.file);
    // A file that shrank meanwhile: what is missing reads as zero bytes, as from a short read.
    if (got < data.size()) std::fill(data.begin() + std::ptrdiff_t(got), data.end(), 0);
  }
  return data;
}

int32_t GetSize(const std::string& path) {
  Stream in(platform::OpenStream(path, "rb"));
  const std::optional<int32_t> size = in.file ? SizeOfOpen(in.file) : std::nullopt;
  if (!size) return ShowAppMessage(kFailFormat, "GetSize()");
  return *size;
}

int Extract(const unsigned char* data, int32_t size, const char* format, ...) {
  if (!data) return ReportExtractFailure();
  std::va_list args;
  va_start(args, format);
  const std::string path = FormatStringV(format, args);
  va_end(args);
  MakeFolders("%s", DirectoryOfPath(path).c_str());

  // A link is followed: the file it names is patched, and the link stays a link.
  const std::string target = platform::FinalTarget(path);
  // An existing target that cannot be opened for writing, or that is no regular file, is refused
  // as a direct open would be.
  Stream existing(platform::OpenStream(target, "r+b"));
  if (!existing.file && platform::SomethingAt(target)) return ReportExtractFailure();

  // Every byte goes to a temporary file beside the target first: only a copy that was written,
  // flushed to the device and closed without an error may take the target's place.
  const std::string temporary = target + ".vellisk-new";
  Stream out(platform::OpenStream(temporary, "wb"));
  if (!out.file) return ReportExtractFailure();
  const size_t count = size > 0 ? size_t(size) : 0;
  bool written = count == 0 || std::fwrite(data, 1, count, out.file) == count;
  written = platform::FlushToDisk(out.file) && written;
  // A file with further links, or one whose owner or attributes a new file cannot take, stays
  // the same file: it is written in place once the copy has shown that the bytes can be written.
  const bool inPlace = existing.file && !platform::TakeOverIdentity(existing.file, out.file);
  written = out.Close() && written;
  if (!written) {
    platform::RemoveFileAt(temporary);
    return ReportExtractFailure();
  }
  if (inPlace) {
    const bool rewritten = platform::RewriteInPlace(existing.file, data, count);
    platform::RemoveFileAt(temporary);
    return existing.Close() && rewritten ? 0 : ReportExtractFailure();
  }
  // Windows replaces no file that is open.
  if (existing.file) existing.Close();
  if (!platform::ReplaceFileWith(temporary, target)) {
    platform::RemoveFileAt(temporary);
    return ReportExtractFailure();
  }
  return 0;
}

} // namespace vellisk
