// GFile's services on Windows: the system's file, handle, security and name calls.
#include <windows.h>
#include <commdlg.h>

#include <new>

#include "file_calls.h"

namespace textlib {

// These constants are handed to Win32 without translation, so a value that differs from the
// system's must stop the build.
static_assert(AccessReadBit == GENERIC_READ && AccessWriteBit == GENERIC_WRITE, "access rights");
static_assert(ShareReadBit == FILE_SHARE_READ && ShareWriteBit == FILE_SHARE_WRITE, "share modes");
static_assert(CreateAlways == CREATE_ALWAYS && OpenExisting == OPEN_EXISTING &&
                  OpenAlways == OPEN_ALWAYS,
              "dispositions");
static_assert(AttributeNormal == FILE_ATTRIBUTE_NORMAL &&
                  FlagNoBuffering == FILE_FLAG_NO_BUFFERING &&
                  FlagWriteThrough == FILE_FLAG_WRITE_THROUGH &&
                  FlagRandomAccess == FILE_FLAG_RANDOM_ACCESS &&
                  FlagSequentialScan == FILE_FLAG_SEQUENTIAL_SCAN &&
                  FlagDeleteOnClose == FILE_FLAG_DELETE_ON_CLOSE,
              "file flags");
static_assert(CaseIsPreserved == FS_CASE_IS_PRESERVED &&
                  UnicodeStoredOnDisk == FS_UNICODE_STORED_ON_DISK,
              "volume flags");
static_assert(PathUnits == MAX_PATH, "path arrays");
static_assert(GFile::FromBegin == FILE_BEGIN && GFile::FromCurrent == FILE_CURRENT &&
                  GFile::FromEnd == FILE_END,
              "seek origins");

// Widened without sign, so the upper half of a 64-bit handle becomes zero.
GFileHandle HandleFromValue(unsigned int value) {
  return reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(value));
}

// Keeps the low 32 bits, which are the significant ones in a Windows handle; INVALID_HANDLE_VALUE
// comes out as -1.
int HandleValue(GFileHandle handle) { return static_cast<int>(reinterpret_cast<INT_PTR>(handle)); }

GSecurityAttributes* NewSecurityAttributes() { return new (std::nothrow) SECURITY_ATTRIBUTES(); }

void DeleteSecurityAttributes(GSecurityAttributes* attributes) { delete attributes; }

// Raw bytes, undefined until InitializeSecurityDescriptorCall fills them; null when memory runs
// out. They are allocated as an array, so DeleteSecurityDescriptor must free them as one.
void* NewSecurityDescriptor() {
  return new (std::nothrow) unsigned char[SECURITY_DESCRIPTOR_MIN_LENGTH];
}

void DeleteSecurityDescriptor(void* descriptor) {
  delete[] static_cast<unsigned char*>(descriptor);
}

bool InitializeSecurityDescriptorCall(void* descriptor) {
  // The first FALSE marks the access list as absent. That differs from a list that is present but
  // null, which would grant access to everyone.
  return InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION) &&
         SetSecurityDescriptorDacl(descriptor, FALSE, nullptr, FALSE);
}

void FillSecurityAttributes(GSecurityAttributes* attributes, void* descriptor) {
  attributes->nLength = sizeof(SECURITY_ATTRIBUTES);
  // Only the pointer is stored, so the descriptor must live as long as the attributes are in use.
  // Handles are inheritable until SetInheritFlag says otherwise.
  attributes->lpSecurityDescriptor = descriptor;
  attributes->bInheritHandle = TRUE;
}

void SetInheritFlag(GSecurityAttributes* attributes, bool inherit) {
  attributes->bInheritHandle = inherit ? TRUE : FALSE;
}

// Failure is reported as INVALID_HANDLE_VALUE, not as null.
GFileHandle CreateFileCall(const GChar* name, unsigned int access, unsigned int share,
                           GSecurityAttributes* security, unsigned int disposition,
                           unsigned int flagsAndAttributes) {
  return CreateFileW(name, access, share, security, disposition, flagsAndAttributes, nullptr);
}

void CloseHandleCall(GFileHandle handle) { CloseHandle(handle); }

bool ReadFileCall(GFileHandle handle, void* buffer, unsigned int count, unsigned int& done) {
  DWORD read = 0;
  const BOOL ok = ReadFile(handle, buffer, count, &read, nullptr);
  // Set on failure too. At the end of a file the call succeeds with 0 bytes, so callers must look
  // at the count as well as the result.
  done = read;
  return ok != FALSE;
}

void WriteFileCall(GFileHandle handle, const void* buffer, unsigned int count) {
  DWORD written = 0;
  WriteFile(handle, buffer, count, &written, nullptr);
}

// The distance is signed, so a negative one moves backwards from the chosen origin. The position
// is left alone on failure.
bool SetFilePointerCall(GFileHandle handle, long long distance, unsigned int method,
                        unsigned long long& position) {
  LARGE_INTEGER move;
  move.QuadPart = distance;
  LARGE_INTEGER moved;
  if (!SetFilePointerEx(handle, move, &moved, method)) return false;
  position = static_cast<unsigned long long>(moved.QuadPart);
  return true;
}

// A length whose low half is 0xFFFFFFFF is told from a failure by the last-error value, which is
// cleared first so that an earlier failure cannot turn such a length into 0.
bool GetFileSizeCall(GFileHandle handle, unsigned long long& size) {
  DWORD high = 0;
  SetLastError(NO_ERROR);
  const DWORD low = GetFileSize(handle, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
  // With high 1 and low 5 the size is 4294967301; without the cast the shift would be done in 32
  // bits.
  size = (static_cast<unsigned long long>(high) << 32) + low;
  return true;
}

// Cuts or extends the file at the current file pointer, so the pointer must be set first.
bool SetEndOfFileCall(GFileHandle handle) { return SetEndOfFile(handle) != FALSE; }

void FlushFileBuffersCall(GFileHandle handle) { FlushFileBuffers(handle); }

bool LockFileCall(GFileHandle handle, unsigned long long position, unsigned long long count) {
  // The system takes each 64-bit number as two halves: position 0x100000005 goes in as low 5 and
  // high 1.
  return LockFile(handle, static_cast<DWORD>(position), static_cast<DWORD>(position >> 32),
                  static_cast<DWORD>(count), static_cast<DWORD>(count >> 32)) != FALSE;
}

// The range must be exactly one that was locked; Windows does not release part of a locked region.
bool UnlockFileCall(GFileHandle handle, unsigned long long position, unsigned long long count) {
  return UnlockFile(handle, static_cast<DWORD>(position), static_cast<DWORD>(position >> 32),
                    static_cast<DWORD>(count), static_cast<DWORD>(count >> 32)) != FALSE;
}

bool DuplicateHandleCall(GFileHandle handle, GFileHandle& copy) {
  HANDLE process = GetCurrentProcess();
  // The copy has the same access rights, is not inheritable and shares the file pointer with the
  // original. Each of the two handles needs its own close.
  return DuplicateHandle(process, handle, process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS) != FALSE;
}

bool GetFileInformationCall(GFileHandle handle, GFileInformation& info) {
  return GetFileInformationByHandle(handle, &info) != FALSE;
}

// Returns the length without the terminator when the path fits, otherwise the size needed with it.
// "C:\a\b.txt" in a large enough buffer gives 10 and filePart 5; with a size of 10 it gives 11 and
// filePart -1. A path that ends in a backslash has no file part and gives -1 too.
int GetFullPathNameCall(const GChar* name, int size, GChar* buffer, int& filePart) {
  LPWSTR part = nullptr;
  const DWORD written = GetFullPathNameW(name, static_cast<DWORD>(size), buffer, &part);
  filePart = (written > 0 && written < static_cast<DWORD>(size) && part)
                 ? static_cast<int>(part - buffer)
                 : -1;
  return static_cast<int>(written);
}

bool GetVolumeFlagsCall(const GChar* root, unsigned int& flags) {
  DWORD systemFlags = 0;
  if (!GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, &systemFlags, nullptr, 0))
    return false;
  flags = systemFlags;
  return true;
}

void UpperCaseCall(GChar* text) { CharUpperW(text); }

// Fetches the last component of the name as the directory spells it, without the path before it.
// Just the first match is needed, so the search is closed at once.
bool FindStoredNameCall(const GChar* name, GChar (&stored)[PathUnits]) {
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(name, &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  lstrcpynW(stored, entry.cFileName, PathUnits);
  return true;
}

bool GetFileTitleCall(const GChar* path, GChar* title, int size) {
  // The system returns 0 for success, a positive size when the buffer is too small and a negative
  // number for an invalid name. The size must fit into 16 bits.
  return GetFileTitleW(path, title, static_cast<WORD>(size)) == 0;
}

void MoveFileCall(const GChar* from, const GChar* to) { MoveFileW(from, to); }

void DeleteFileCall(const GChar* path) { DeleteFileW(path); }

} // namespace textlib
