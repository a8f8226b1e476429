/*
 * Copies a byte range of one file into another, looks at paths and replaces files through the
 * Win32 API. CopyFileBytes opens source and target, asks for the target's room, then moves blocks
 * through one buffer until the size is reached or a step fails. The handles close themselves on
 * every early return, while the target is closed explicitly at the end so that a failed close can
 * change the result.
 */
#include "tools/stripiso/system_files.h"

#include <windows.h>

#include <vector>

namespace vellisk::stripiso {

namespace {

constexpr DWORD kBlockSize = DWORD(8) << 20; // few calls, and the cache manager reads ahead

class Handle {
public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  // The member is cleared before the close, so the destructor does not close the same handle
  // again.
  bool Close() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return CloseHandle(handle) != 0;
  }

private:
  HANDLE handle_;
};

} // namespace

CopyResult CopyFileBytes(const std::string& source, uint64_t offset, uint64_t size,
                         const std::string& target,
                         const std::function<void(uint64_t done)>& progress) {
  // The source is opened first: if that fails, the target has not been created or emptied.
  Handle in(CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (in.get() == INVALID_HANDLE_VALUE) return CopyResult::CannotOpenSource;
  Handle out(CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (out.get() == INVALID_HANDLE_VALUE) return CopyResult::CannotCreateTarget;
  // Claims disk space without changing the file's length, which grows with the writes. Only a full
  // disk ends the copy here; after another error, as from a file system that cannot reserve, the
  // copy goes on without the claim.
  FILE_ALLOCATION_INFO room{};
  room.AllocationSize.QuadPart = LONGLONG(size);
  if (size > 0 && !SetFileInformationByHandle(out.get(), FileAllocationInfo, &room, sizeof(room))) {
    const DWORD error = GetLastError();
    if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL)
      return CopyResult::NoRoomForTarget;
  }
  LARGE_INTEGER start;
  start.QuadPart = LONGLONG(offset);
  CopyResult result = SetFilePointerEx(in.get(), start, nullptr, FILE_BEGIN)
                          ? CopyResult::Done
                          : CopyResult::SourceEndsEarly;
  std::vector<char> buffer(kBlockSize);
  for (uint64_t done = 0; result == CopyResult::Done && done < size;) {
    // A full block until the rest is smaller: 20 MiB are asked for as 8, 8 and 4 MiB. The loop
    // then advances by what was really read.
    const DWORD want = DWORD(size - done < kBlockSize ? size - done : kBlockSize);
    DWORD got = 0;
    if (!ReadFile(in.get(), buffer.data(), want, &got, nullptr) || got == 0) {
      result = CopyResult::SourceEndsEarly;
      break;
    }
    DWORD written = 0;
    if (!WriteFile(out.get(), buffer.data(), got, &written, nullptr) || written != got) {
      result = CopyResult::CannotWriteTarget;
      break;
    }
    done += got;
    progress(done);
  }
  // A failed close turns a finished copy into a failure but does not hide an earlier, more exact
  // result.
  if (!out.Close() && result == CopyResult::Done) result = CopyResult::CannotWriteTarget;
  return result;
}

PathFacts LookAt(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA facts;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &facts)) return {};
  if (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return {PathKind::Folder, 0};
  if (facts.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) return {PathKind::Other, 0};
  // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined. High
  // 1 and low 5 give 4294967301.
  return {PathKind::File, uint64_t(facts.nFileSizeHigh) << 32 | facts.nFileSizeLow};
}

// Copying is not allowed by the flags, so a move to another volume fails instead of turning into a
// copy.
bool ReplaceWith(const std::string& temporary, const std::string& target) {
  return MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

} // namespace vellisk::stripiso
