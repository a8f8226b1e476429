#include "stripper/file_identity.h"

#include <sys/stat.h>

namespace vellisk {

// A file is its device and inode number; stat() follows symbolic links to the file they name.
bool SameFile(std::FILE* stream, const char* path) {
  struct stat open_file;
  struct stat named_file;
  if (fstat(fileno(stream), &open_file) != 0) return false;
  if (stat(path, &named_file) != 0) return false;
  return open_file.st_dev == named_file.st_dev && open_file.st_ino == named_file.st_ino;
}

} // namespace vellisk
