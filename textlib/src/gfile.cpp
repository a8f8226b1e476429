/*
 * Wraps one system file handle together with the name, full path and title it was opened under.
 * Open drops any earlier file, translates its flags into the parameters of the creation call and
 * takes ownership of the new handle; reading, writing and seeking then act on that handle. Release
 * is the common way back to the empty state, and a failed Open reaches it through Close. The
 * security attributes and descriptor belong to the object rather than to the open file, so they
 * last from construction to destruction.
 */
#include "gfile.h"

#include <climits>
#include <new>

#include "file_calls.h"
#include "full_path.h"

namespace {

const unsigned long long SeekFailed = 0xFFFFFFFFull; // only the low 32 bits, as documented
const unsigned long long NoPosition = ~0ull;

// What the open flags ask of the creation call.
struct CreationCall {
  unsigned int access;
  unsigned int share;
  unsigned int disposition;
  unsigned int flagsAndAttributes;
};

// Indexed by the low two bits of the open flags, so the order of the entries matters.
const unsigned int AccessByFlags[4] = {
    textlib::AccessReadBit,                           // AccessRead
    textlib::AccessWriteBit,                          // AccessWrite
    textlib::AccessReadBit | textlib::AccessWriteBit, // AccessReadWrite
    0,                                                // no access requested
};

struct FlagBit {
  unsigned int openFlag;
  unsigned int callFlag;
};

const FlagBit CallFlags[] = {
    {GFile::NoBuffering, textlib::FlagNoBuffering},
    {GFile::WriteThrough, textlib::FlagWriteThrough},
    {GFile::RandomAccess, textlib::FlagRandomAccess},
    {GFile::SequentialScan, textlib::FlagSequentialScan},
    {GFile::DeleteOnClose, textlib::FlagDeleteOnClose},
};

unsigned int ShareByFlags(unsigned int flags) {
  // The three bits are compared as one value, not tested one by one.
  switch (flags & 0x70) {
  case GFile::ShareRead: return textlib::ShareReadBit;
  case GFile::ShareWrite: return textlib::ShareWriteBit;
  case GFile::ShareReadWrite: return textlib::ShareReadBit | textlib::ShareWriteBit;
  default: return 0; // ShareNone, no share bits, and the unnamed values 0x50-0x70
  }
}

CreationCall Translate(unsigned int flags) {
  CreationCall call;
  call.access = AccessByFlags[flags & 0x3];
  call.share = ShareByFlags(flags);
  // KeepExisting counts only together with Create: the pair opens an existing file as it is, while
  // Create alone empties it. Without Create the file must already exist.
  if (!(flags & GFile::Create))
    call.disposition = textlib::OpenExisting;
  else
    call.disposition = (flags & GFile::KeepExisting) ? textlib::OpenAlways : textlib::CreateAlways;
  call.flagsAndAttributes = textlib::AttributeNormal;
  for (const FlagBit& bit : CallFlags)
    if (flags & bit.openFlag) call.flagsAndAttributes |= bit.callFlag;
  return call;
}

const GChar NoName[1] = {0};

} // namespace

GFile::GFile()
    : m_securityAttributes(nullptr), m_securityDescriptor(nullptr), m_handle(textlib::NoFile()),
      m_closeOnDestroy(0) {
  m_Initialize();
}

// Keeps the low 32 bits of the value. m_closeOnDestroy stays 0, so the destructor leaves a handle
// passed in this way open; an explicit Close still closes it.
GFile::GFile(long long handle) : GFile() {
  m_handle = textlib::HandleFromValue(static_cast<unsigned int>(handle & 0xFFFFFFFFll));
}

// A constructor has no result, so a failed open shows only in the handle, which is then NoFile.
GFile::GFile(const GChar* name, unsigned int flags) : GFile() { GFile::Open(name, flags); }

GFile::~GFile() {
  if (m_handle != textlib::NoFile() && m_closeOnDestroy) GFile::Close();
  m_Uninitialize();
}

// Both the attributes and the initialized descriptor are set up, or neither is kept.
void GFile::m_Initialize() {
  m_closeOnDestroy = 0;
  m_securityAttributes = textlib::NewSecurityAttributes();
  if (!m_securityAttributes) {
    m_securityDescriptor = nullptr;
    return;
  }
  m_securityDescriptor = textlib::NewSecurityDescriptor();
  if (m_securityDescriptor && textlib::InitializeSecurityDescriptorCall(m_securityDescriptor)) {
    textlib::FillSecurityAttributes(m_securityAttributes, m_securityDescriptor);
    return;
  }
  // Without the pair the object still works: files get default security, handles stay private.
  m_Uninitialize();
}

// Nulling the pointers lets this run after a failed m_Initialize and again from the destructor
// without a second release.
void GFile::m_Uninitialize() {
  if (m_securityAttributes) textlib::DeleteSecurityAttributes(m_securityAttributes);
  if (m_securityDescriptor) textlib::DeleteSecurityDescriptor(m_securityDescriptor);
  m_securityAttributes = nullptr;
  m_securityDescriptor = nullptr;
}

GFile::operator int() const { return textlib::HandleValue(m_handle); }

// Close and Abort share this body, so replacing Close in a derived class leaves Abort alone.
void GFile::Release() {
  if (m_handle != textlib::NoFile()) {
    textlib::CloseHandleCall(m_handle);
    m_handle = textlib::NoFile();
  }
  // The names are cleared even when there is no handle, because a failed Open has already stored
  // them by the time it calls Close.
  m_fileName.Empty();
  m_fullPath.Empty();
  m_title.Empty();
  m_closeOnDestroy = 0;
}

void GFile::Abort() { Release(); }

void GFile::Close() { Release(); }

// Gives a new object with its own handle and its own security pair, which the caller must delete.
// Null means there was no open file, no memory, or the system refused the duplicate.
GFile* GFile::Duplicate() const {
  if (m_handle == textlib::NoFile()) return nullptr;
  GFile* copy = new (std::nothrow) GFile();
  if (!copy) return nullptr;
  GFileHandle handle;
  if (!textlib::DuplicateHandleCall(m_handle, handle)) {
    // The object is a GFile made just above, never a derived one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
    delete copy;
#pragma GCC diagnostic pop
    return nullptr;
  }
  copy->m_handle = handle;
  copy->m_closeOnDestroy = m_closeOnDestroy;
  copy->m_fullPath = m_fullPath;
  copy->m_fileName = m_fileName;
  copy->m_title = m_title;
  return copy;
}

void GFile::Flush() {
  if (m_handle != textlib::NoFile()) textlib::FlushFileBuffersCall(m_handle);
}

GString GFile::GetFileName() const { return m_fileName; }

GString GFile::GetFilePath() const { return m_fullPath; }

GString GFile::GetFileTitleW() const {
  // The title is worked out on the first request and then kept; Open and Release empty it so that
  // it never outlives its path.
  if (m_title.IsEmpty() && !m_fullPath.IsEmpty()) {
    GChar title[textlib::TitleUnits];
    if (!textlib::GetFileTitleCall(m_fullPath, title, textlib::TitleUnits))
      textlib::FallbackTitle(m_fullPath, title);
    m_title = title;
  }
  return m_title;
}

GFileHandle GFile::GetHandle() const { return m_handle; }

int GFile::GetInformation(GFileInformation& info) const {
  return textlib::GetFileInformationCall(m_handle, info) ? 1 : 0;
}

unsigned long long GFile::GetLength() const {
  unsigned long long size = 0;
  if (m_handle == textlib::NoFile() || !textlib::GetFileSizeCall(m_handle, size)) return 0;
  return size;
}

unsigned long long GFile::GetPosition() const {
  // No file gives all 64 bits set, while a failed call gives 0. The position is read by moving 0
  // units from the current one.
  if (m_handle == textlib::NoFile()) return NoPosition;
  unsigned long long position = 0;
  return textlib::SetFilePointerCall(m_handle, 0, FromCurrent, position) ? position : 0;
}

GSecurityAttributes* GFile::GetSecurityAttributes() const { return m_securityAttributes; }

void* GFile::GetSecurityDescriptor() const { return m_securityDescriptor; }

void GFile::LockRange(unsigned long long position, unsigned long long count) {
  textlib::LockFileCall(m_handle, position, count);
}

int GFile::Open(const GChar* name, unsigned int flags) {
  // The earlier file is closed before the new one is tried, so a failed Open does not bring it
  // back.
  Close();
  m_fileName = name;
  GChar full[textlib::PathUnits];
  textlib::ComputeFullPath(name, full);
  m_fullPath = full;
  m_title.Empty();

  const CreationCall call = Translate(flags);
  // The same attributes record serves every Open, so the inherit flag is set anew each time, on or
  // off.
  if (m_securityAttributes) textlib::SetInheritFlag(m_securityAttributes, !(flags & NoInherit));
  const GFileHandle handle =
      textlib::CreateFileCall(name ? name : NoName, call.access, call.share,
                              GetSecurityAttributes(), call.disposition, call.flagsAndAttributes);
  if (handle == textlib::NoFile()) {
    m_handle = textlib::NoFile();
    // There is no handle to close here; the call clears the names stored above.
    Close();
    return 0;
  }
  m_handle = handle;
  // Must come after the Close at the top, which resets it to 0. From here on the destructor closes
  // the handle.
  m_closeOnDestroy = 1;
  return 1;
}

// A result of 0 can mean a zero count, no file, the end of the file or a failed read.
unsigned int GFile::Read(void* buffer, unsigned int count) {
  if (count == 0 || m_handle == textlib::NoFile()) return 0;
  unsigned int done = 0;
  return textlib::ReadFileCall(m_handle, buffer, count, done) ? done : 0;
}

// unsigned long has 64 bits on some systems; Read takes 32 bits at a time, so larger counts are
// read in parts. Where unsigned long has 32 bits this is exactly one Read.
unsigned long GFile::ReadHuge(void* buffer, unsigned long count) {
  unsigned char* bytes = static_cast<unsigned char*>(buffer);
  unsigned long total = 0;
  do {
    const unsigned long left = count - total;
    // With a 64-bit unsigned long, a count of 5,000,000,000 is read as 4,294,967,295 bytes and
    // then 705,032,705.
    const unsigned int part = left > UINT_MAX ? UINT_MAX : static_cast<unsigned int>(left);
    const unsigned int got = Read(bytes + total, part);
    total += got;
    // A short read means the end of the file or a failure, so no further part is tried.
    if (got < part) break;
  } while (total < count);
  return total;
}

// The offset is turned back into a signed value, so a caller may pass -10 with FromEnd to stand
// ten bytes before the end. No file or an unknown origin gives SeekFailed; a failed move gives 0.
unsigned long long GFile::Seek(unsigned long long offset, unsigned int origin) {
  if (m_handle == textlib::NoFile() || origin > FromEnd) return SeekFailed;
  unsigned long long position = 0;
  return textlib::SetFilePointerCall(m_handle, static_cast<long long>(offset), origin, position)
             ? position
             : 0;
}

void GFile::SeekToBegin() { Seek(0, FromBegin); }

unsigned long long GFile::SeekToEnd() { return Seek(0, FromEnd); }

int GFile::SetEndOfFile(unsigned long long length) {
  // The system sets the end at the current position, so the seek has to come first.
  Seek(length, FromBegin);
  return textlib::SetEndOfFileCall(m_handle) ? 1 : 0;
}

// Changes only what GetFileName returns; the open file, the full path and the title stay as they
// are.
void GFile::SetFilePath(const GChar* path) { m_fileName = path; }

void GFile::SetLength(unsigned long long length) { SetEndOfFile(length); }

void GFile::UnlockRange(unsigned long long position, unsigned long long count) {
  textlib::UnlockFileCall(m_handle, position, count);
}

void GFile::Write(const void* buffer, unsigned int count) {
  if (count > 0) textlib::WriteFileCall(m_handle, buffer, count);
}

void GFile::WriteHuge(const void* buffer, unsigned long count) {
  const unsigned char* bytes = static_cast<const unsigned char*>(buffer);
  unsigned long done = 0;
  do {
    const unsigned long left = count - done;
    const unsigned int part = left > UINT_MAX ? UINT_MAX : static_cast<unsigned int>(left);
    Write(bytes + done, part);
    // Write returns nothing, so each part counts as done in full and the loop ends after the last
    // one.
    done += part;
  } while (done < count);
}

// Works on the two paths alone; no handle or stored name of an open GFile is updated.
void GFile::Rename(const GChar* from, const GChar* to) { textlib::MoveFileCall(from, to); }

void GFile::Remove(const GChar* path) { textlib::DeleteFileCall(path); }
