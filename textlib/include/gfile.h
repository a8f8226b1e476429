// GFile: one file handle with 64-bit positions and lengths, exported by vellisk for other modules.
//
// Opens files by a word of open flags, keeps the file's full path and a display title, locks byte
// ranges and duplicates itself onto a second handle. Every operation except the constructors, the
// destructor, Rename, Remove, m_Initialize and m_Uninitialize is virtual so that a derived class
// can replace it; the virtual operations are declared in the order of the class's virtual table,
// which other modules rely on. These calls go through the virtual table: Open calls Close and
// GetSecurityAttributes; SeekToBegin, SeekToEnd and SetEndOfFile call Seek; SetLength calls
// SetEndOfFile; ReadHuge calls Read; WriteHuge calls Write.
//
// No operation throws. Failures come back as results (0, null, 0xFFFFFFFF from Seek, all bits set
// from GetPosition without a file) or are not reported.
//
// On Windows a handle is the system's file handle. Elsewhere it is a file descriptor (-1 when no
// file is open) and the library provides the services itself: share modes are not enforced, range
// locks are advisory (they stop other handles' locks, not their reads and writes), backslashes in
// names are taken as separators, and a file opened with DeleteOnClose loses its name when the last
// handle on it (duplicates included) is closed.
#pragma once

#include "gstring.h"
#include "textlib_config.h"

#if defined(_WIN32)
struct _SECURITY_ATTRIBUTES;
struct _BY_HANDLE_FILE_INFORMATION;
typedef void* GFileHandle;
typedef _SECURITY_ATTRIBUTES GSecurityAttributes;
typedef _BY_HANDLE_FILE_INFORMATION GFileInformation;
#else
typedef int GFileHandle;

// The records keep the field names of their Windows counterparts so that callers read them alike.
struct GFileTime {
  unsigned int dwLowDateTime; // 100-nanosecond intervals since 1601-01-01 UTC
  unsigned int dwHighDateTime;
};

struct GSecurityAttributes {
  unsigned int nLength;       // size of this record
  void* lpSecurityDescriptor; // the object's descriptor: no access list of its own
  int bInheritHandle;         // 1: child processes inherit the descriptor
};

struct GFileInformation {
  unsigned int dwFileAttributes; // 0x01 read-only, 0x10 folder, 0x80 normal
  GFileTime ftCreationTime;      // the last status change: the system keeps no creation time
  GFileTime ftLastAccessTime;
  GFileTime ftLastWriteTime;
  unsigned int dwVolumeSerialNumber; // the device number
  unsigned int nFileSizeHigh;
  unsigned int nFileSizeLow;
  unsigned int nNumberOfLinks;
  unsigned int nFileIndexHigh; // the inode number
  unsigned int nFileIndexLow;
};
#endif

class VELLISK_TEXTLIB_API GFile {
public:
  // Open flags. Bits 0x0003 choose the access, bits 0x0070 the sharing; 3 and 0x50-0x70 request
  // no access and no sharing. KeepExisting matters only together with Create.
  enum OpenFlags : unsigned int {
    AccessRead = 0x0000,
    AccessWrite = 0x0001,
    AccessReadWrite = 0x0002,
    ShareNone = 0x0010,
    ShareRead = 0x0020,
    ShareWrite = 0x0030,
    ShareReadWrite = 0x0040,
    NoInherit = 0x0080,
    Create = 0x1000,       // create, or empty an existing file
    KeepExisting = 0x2000, // with Create: open an existing file unchanged
    NoBuffering = 0x10000,
    WriteThrough = 0x20000,
    RandomAccess = 0x40000,
    SequentialScan = 0x80000,
    DeleteOnClose = 0x100000
  };

  enum SeekOrigin : unsigned int { FromBegin = 0, FromCurrent = 1, FromEnd = 2 };

  GFile();
  // Uses the low 32 bits of `handle` as the handle; the destructor leaves it open.
  explicit GFile(long long handle);
  // Opens with GFile::Open; the outcome shows in GetHandle.
  GFile(const GChar* name, unsigned int flags);
  // Not virtual: closes the file when this object opened it.
  ~GFile();

  virtual operator int() const;
  virtual void Abort();
  virtual void Close();
  virtual GFile* Duplicate() const; // a new object on a second handle, or null; caller deletes
  virtual void Flush();
  virtual GString GetFileName() const;   // the name as given to Open or SetFilePath
  virtual GString GetFilePath() const;   // the full path that Open computed
  virtual GString GetFileTitleW() const; // the display title, computed once per opened file
  virtual GFileHandle GetHandle() const;
  virtual int GetInformation(GFileInformation& info) const;
  virtual unsigned long long GetLength() const;
  virtual unsigned long long GetPosition() const;
  virtual GSecurityAttributes* GetSecurityAttributes() const;
  virtual void* GetSecurityDescriptor() const;
  virtual void LockRange(unsigned long long position, unsigned long long count);
  virtual int Open(const GChar* name, unsigned int flags);
  virtual unsigned int Read(void* buffer, unsigned int count);
  virtual unsigned long ReadHuge(void* buffer, unsigned long count);
  virtual unsigned long long Seek(unsigned long long offset, unsigned int origin);
  virtual void SeekToBegin();
  virtual unsigned long long SeekToEnd();
  virtual int SetEndOfFile(unsigned long long length);
  virtual void SetFilePath(const GChar* path);
  virtual void SetLength(unsigned long long length);
  virtual void UnlockRange(unsigned long long position, unsigned long long count);
  virtual void Write(const void* buffer, unsigned int count);
  virtual void WriteHuge(const void* buffer, unsigned long count);

  static void Rename(const GChar* from, const GChar* to);
  static void Remove(const GChar* path);

protected:
  void m_Initialize();
  void m_Uninitialize();

private:
  GFile(const GFile&) = delete;
  GFile& operator=(const GFile&) = delete;

  void Release();

  GSecurityAttributes* m_securityAttributes; // owned, or null
  void* m_securityDescriptor;                // owned, or null
  GFileHandle m_handle;
  GString m_fullPath;
  GString m_fileName;
  mutable GString m_title; // filled by the first GetFileTitleW
  int m_closeOnDestroy;
};
