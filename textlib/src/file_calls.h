// The system services under GFile: one thin function per system call that GFile makes.
// On Windows each is the call of the same purpose (CreateFileW, ReadFile, SetFilePointerEx, ...)
// with the values below; elsewhere our own layer gives the same results for the same values.
#pragma once

#include "gfile.h"

// The records behind GFile's system types are complete for the users of this layer.
#if defined(_WIN32)
#include <windows.h>
#endif

namespace textlib {

// The parameters of the creation call, with the values of the Windows file interface.
const unsigned int AccessReadBit = 0x80000000u;  // GENERIC_READ
const unsigned int AccessWriteBit = 0x40000000u; // GENERIC_WRITE
const unsigned int ShareReadBit = 1;             // FILE_SHARE_READ
const unsigned int ShareWriteBit = 2;            // FILE_SHARE_WRITE
const unsigned int CreateAlways = 2;
const unsigned int OpenExisting = 3;
const unsigned int OpenAlways = 4;
const unsigned int AttributeNormal = 0x80;
const unsigned int FlagNoBuffering = 0x20000000u;
const unsigned int FlagWriteThrough = 0x80000000u;
const unsigned int FlagRandomAccess = 0x10000000u;
const unsigned int FlagSequentialScan = 0x08000000u;
const unsigned int FlagDeleteOnClose = 0x04000000u;

// File-system flags of a volume.
const unsigned int CaseIsPreserved = 0x2;
const unsigned int UnicodeStoredOnDisk = 0x4;

const int PathUnits = 260;  // full paths are computed into arrays of this size
const int TitleUnits = 256; // and titles into these

inline GFileHandle NoFile() {
  return (GFileHandle)-1; // all bits set: INVALID_HANDLE_VALUE, or descriptor -1
}

GFileHandle HandleFromValue(unsigned int value);
int HandleValue(GFileHandle handle);

// Security attributes and their descriptor; allocation failures give null.
GSecurityAttributes* NewSecurityAttributes();
void DeleteSecurityAttributes(GSecurityAttributes* attributes);
void* NewSecurityDescriptor();
void DeleteSecurityDescriptor(void* descriptor);
// Revision 1, no access list of its own: created files get the default rights.
bool InitializeSecurityDescriptorCall(void* descriptor);
void FillSecurityAttributes(GSecurityAttributes* attributes, void* descriptor);
void SetInheritFlag(GSecurityAttributes* attributes, bool inherit);

GFileHandle CreateFileCall(const GChar* name, unsigned int access, unsigned int share,
                           GSecurityAttributes* security, unsigned int disposition,
                           unsigned int flagsAndAttributes);
void CloseHandleCall(GFileHandle handle);
bool ReadFileCall(GFileHandle handle, void* buffer, unsigned int count, unsigned int& done);
void WriteFileCall(GFileHandle handle, const void* buffer, unsigned int count);
bool SetFilePointerCall(GFileHandle handle, long long distance, unsigned int method,
                        unsigned long long& position);
bool GetFileSizeCall(GFileHandle handle, unsigned long long& size);
bool SetEndOfFileCall(GFileHandle handle); // at the current position
void FlushFileBuffersCall(GFileHandle handle);
bool LockFileCall(GFileHandle handle, unsigned long long position, unsigned long long count);
bool UnlockFileCall(GFileHandle handle, unsigned long long position, unsigned long long count);
bool DuplicateHandleCall(GFileHandle handle, GFileHandle& copy);
bool GetFileInformationCall(GFileHandle handle, GFileInformation& info);

// As GetFullPathNameW: the length written, or the size needed when `size` is too small, or 0 on
// failure. `filePart` becomes the index of the last component, or -1 when there is none.
int GetFullPathNameCall(const GChar* name, int size, GChar* buffer, int& filePart);
bool GetVolumeFlagsCall(const GChar* root, unsigned int& flags);
void UpperCaseCall(GChar* text);
// The file name of the first entry matching `name`, as the file system stores it.
bool FindStoredNameCall(const GChar* name, GChar (&stored)[PathUnits]);
// As GetFileTitleW of the common dialogs: true with the title in `title`.
bool GetFileTitleCall(const GChar* path, GChar* title, int size);
void MoveFileCall(const GChar* from, const GChar* to);
void DeleteFileCall(const GChar* path);

} // namespace textlib
