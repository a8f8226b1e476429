// Everything the disc tools ask of the operating system, in one interface. One small backend per
// service and system (posix/*_posix.cpp, win32/*_win32.cpp), chosen by CMake; what is the same on
// every system is written once beside this header. Paths given to these functions are in the
// system's form (discrules::SystemPathOf turns the backslashes of disc.ctl and the build script
// into it).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vellisk::toolsystem {

// ---- An open file, owned ----

// A stream closed at the end unless Close() closed it before; every tool keeps its files in one.
class FileHandle {
public:
  FileHandle() = default;
  explicit FileHandle(std::FILE* stream) : stream_(stream) {}
  ~FileHandle() {
    if (stream_) std::fclose(stream_);
  }
  FileHandle(FileHandle&& other) noexcept : stream_(other.stream_) { other.stream_ = nullptr; }
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) {
      if (stream_) std::fclose(stream_);
      stream_ = other.stream_;
      other.stream_ = nullptr;
    }
    return *this;
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  std::FILE* get() const { return stream_; }
  explicit operator bool() const { return stream_ != nullptr; }
  // False when the last of the data could not be written, or nothing was open.
  bool Close() {
    std::FILE* const stream = stream_;
    stream_ = nullptr;
    return stream && std::fclose(stream) == 0;
  }

private:
  std::FILE* stream_ = nullptr;
};

// ---- Files that hold a tool's data: sources, the system area, included descriptions ----

enum class DataFileFault { None, CannotOpen, Folder, NotAFile };

// Opens `path` for reading in byte mode. A folder, a FIFO or a device is refused, and the open
// never waits: a FIFO without a writer would hold a plain open forever, a device would be read
// without end.
std::FILE* OpenDataFile(const std::string& path, DataFileFault& fault);

// What is wrong, naming the path as `shown`: "cannot open "P"", ""P" is a folder, not a file",
// ""P" is not a regular file but a FIFO or a device".
std::string DataFileProblem(DataFileFault fault, const std::string& shown);

// Reads `count` consecutive pieces of `file`, each `size` bytes but the last of `lastSize`, into
// targets[0 .. count-1], one system call for many sectors where the system has scattered reads
// (readv), elsewhere as one block copied to their places. The stream must not have been read
// through before. False when the file ends early or a read fails.
bool ReadPieces(std::FILE* file, uint8_t* const* targets, size_t count, size_t size,
                size_t lastSize);

// Reads `bytes` bytes of `file` at `offset` into `into`, straight from the system, past the
// stream's buffer: the bytes land where the caller put them (PageBuffer::StartAt), and the reads
// of one file may come from several threads. The stream is not read through afterwards. False
// when the file ends before or a read fails.
bool ReadAt(std::FILE* file, uint64_t offset, uint8_t* into, size_t bytes);

// ---- A data file's bytes mapped into memory ----

// The whole of a regular file, readable in memory with no copy: the system's page cache itself.
// Open is false when the file cannot be mapped (it is missing or not a regular file, or the
// address space has no room, as in a 32-bit process and a large image); the caller then reads it.
class MappedFile {
public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  bool Open(const std::string& path);
  const uint8_t* data() const { return static_cast<const uint8_t*>(base_); }
  uint64_t size() const { return size_; }

private:
  void* base_ = nullptr;
  uint64_t size_ = 0;
};

// ---- SHA-1 ----

// The SHA-1 of bytes given in pieces, by ContentHasher below (OpenSSL's libcrypto on posix, the
// Windows cryptography API), as forty lowercase hexadecimal digits.
class Sha1 {
public:
  Sha1();
  ~Sha1();
  Sha1(const Sha1&) = delete;
  Sha1& operator=(const Sha1&) = delete;
  void Add(const uint8_t* bytes, size_t size);
  std::string HexDigest(); // once, after the last Add

private:
  bool Finish(uint8_t (&digest)[20]); // false when the system could not hash
  struct State;
  State* state_;
};

// The SHA-1 of the whole file `path` and its size; empty when it cannot be read (`size` is then
// what was read).
std::string Sha1OfFile(const std::string& path, uint64_t& size);

// ---- Output files ----

// Opens `path` for writing in byte mode, created or emptied, as fopen(path, "wb") does; null when
// it cannot. A new file is not truncated: Wine truncates one that fopen creates, and ext4 then
// writes a file emptied by a truncation back to the disk when it is closed, which for an image
// costs a third of its build.
std::FILE* CreateOutputFile(const std::string& path);

enum class FileWrite { Done, CannotCreate, CannotWrite };

// `bytes` as the whole of a new file made by CreateOutputFile, closed before this returns; a file
// that could not be written whole is left for the caller to remove or replace.
FileWrite WriteWholeFile(const std::string& path, std::string_view bytes);

enum class FileRoom {
  Reserved,
  NotReserved, // the file system or the file (a device, a pipe) cannot set room aside, or only
               // the process's file size limit stands in the way (some file systems check it
               // here, others not): write on, and the write that passes the limit fails
  NoRoom,      // the disk or a quota leaves less than `bytes`
};

// Claims `bytes` of room on the disk for an output before it is written. The blocks are set aside
// in one step, so a disk without room says so before any sector is encoded, and the writes that
// follow fill blocks the file already owns instead of having a block found for each page as it
// is written (on ext4 that finding is about a third of the time a large buffered write takes).
// The file's size is left as it is: a file cut short by a failure still shows only what was
// written.
FileRoom ReserveRoom(std::FILE* file, uint64_t bytes);

// ---- Paths ----

enum class PathKind { Missing, File, Folder, Other };
struct PathFacts {
  PathKind kind = PathKind::Missing;
  uint64_t size = 0;
};
PathFacts LookAt(const std::string& path); // links are followed

// Whether a name is one that Windows keeps for a device: CON, PRN, AUX, NUL, COM1 to COM9, LPT1
// to LPT9, in any case, with any extension ("aux.dat", "Com1.txt"). The same on every system.
bool IsDeviceName(const std::string& name);

// The form of `path` that names the file and not a device: on Windows, where any part of the
// path is a device's name, the long form "\\?\C:\FOLDER\AUX.DAT"; elsewhere, and for every
// other path, the path as it is. CreateFolders and RemoveTree take paths through it; a program
// that writes a file of a volume's name (ripcd) gives CreateOutputFile this form, since a plain
// "NUL" there is the user's choice of the device.
std::string FilePathForm(const std::string& path);

// FilePathForm where that names a file or folder that is there, else the path as it is: a tree
// that holds a file NUL.BIN is read from the file, a plain "NUL" is still the device (and refused
// as one). OpenDataFile and LookAt take paths through it.
std::string ExistingFileForm(const std::string& path);

// Creates the folder `path` and the folders above it that are missing (as
// std::filesystem::create_directories, but through FilePathForm); false when one cannot be made.
bool CreateFolders(const std::string& path);

// Removes `path` and, for a folder, everything in it, as std::filesystem::remove_all does, but
// through the long form on Windows, where a name such as AUX.DAT inside it would otherwise be
// taken for the device. True when nothing of it is left (or nothing was there).
bool RemoveTree(const std::string& path);

// Puts `temporary` in the place of `target` (one folder) in one step.
bool ReplaceWith(const std::string& temporary, const std::string& target);

// The full path of the running program file, links resolved; empty when it cannot be found.
// `invokedAs` is the name the program was started by (argv[0]): where the system keeps no record
// of the running file (posix without /proc: a chroot, a container), the file is found from it as
// the shell found it, a name with a slash from the current directory, a bare name along PATH.
std::string OwnProgramPath(const std::string& invokedAs);

// ---- The system's shell ----

// The command line that the system's shell (bash and its kin on posix, cmd on Windows) runs as
// printed: it goes into `folder` (none when empty) and starts the program file `program` there,
// with `words` as its arguments. Folder and words are in the application form (backslashes);
// each is written as that shell reads it back, quoted where it has to be.
std::string ShellCommandIn(const std::string& folder, const std::string& program,
                           const std::vector<std::string>& words);

// ---- Copying an image's sectors ----

enum class CopyResult {
  Done,
  CannotOpenSource,
  SourceEndsEarly,
  CannotCreateTarget,
  CannotWriteTarget, // a full disk, a file size limit, a failed close
  NoRoomForTarget,   // found before the copy began: the disk cannot take `size` more bytes
};

// Copies `size` bytes of `source` from `offset` on into `target`, which is created or emptied,
// by the fastest means there is: on Linux the file system shares the blocks or the kernel copies
// them, with no pass through this process; on Windows large blocks, written on a thread of their
// own. Where no blocks are shared, the target's room on the disk is claimed first. `progress`
// hears of the bytes copied so far, often. The target is closed before this returns, and left for
// the caller to remove when the result is not Done.
CopyResult CopyFileBytes(const std::string& source, uint64_t offset, uint64_t size,
                         const std::string& target,
                         const std::function<void(uint64_t done)>& progress);

// ---- Hashes of content ----

enum HashKind : unsigned { kCrc32 = 1, kMd5 = 2, kSha1 = 4, kAllHashes = 7 };

// What a checker compares of a file: its size and the hashes that were asked for (the others stay
// zero). The values are those of zlib's crc32 and of RFC 1321 and FIPS 180-4.
struct ContentDigest {
  uint64_t size = 0;
  uint32_t crc32 = 0;
  uint8_t md5[16] = {};
  uint8_t sha1[20] = {};
};

// Hashes bytes given piece by piece, by the system's well-kept libraries (zlib's crc32 on every
// system; OpenSSL's libcrypto on posix, the system's cryptography provider on Windows). One hasher
// serves one thread; a caller that wants the kinds at once runs one hasher per kind.
class ContentHasher {
public:
  explicit ContentHasher(unsigned kinds = kAllHashes);
  ~ContentHasher();
  ContentHasher(const ContentHasher&) = delete;
  ContentHasher& operator=(const ContentHasher&) = delete;

  void Add(const uint8_t* bytes, size_t size);
  // The digest of everything added; the hasher starts again from nothing.
  ContentDigest Finish();

private:
  struct State;
  State* state_;
};

// Lower-case hexadecimal, as checksum programs and dat files write digests.
std::string HexOf(const uint8_t* bytes, size_t size);

// ---- Processors ----

// How many processors this process may run on (its affinity, not the machine's total), so that
// a build pinned to one core does not start a crowd of threads. At least 1.
unsigned AvailableProcessors();

// ---- Interruption ----

// Temporary files that an interrupted build removes: on posix a SIGTERM, SIGINT or SIGHUP takes
// them away before the program ends by that signal. Windows ends a program from outside without
// running any of its code, so there nothing is registered; a left temporary never has the name
// of a result. Paths are removed in order, so a folder named after the files it holds goes too;
// one set at a time, of at most 128 paths (64 KiB of names: those after are not registered).
class RemovedOnInterrupt {
public:
  explicit RemovedOnInterrupt(const std::vector<std::string>& paths);
  ~RemovedOnInterrupt();
  RemovedOnInterrupt(const RemovedOnInterrupt&) = delete;
  RemovedOnInterrupt& operator=(const RemovedOnInterrupt&) = delete;
};

} // namespace vellisk::toolsystem
