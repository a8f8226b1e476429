/*
 * Writes a file in one go. The close runs even after a short write, and its failure counts as a
 * failed write, since buffered bytes may go out only then.
 */
#include "tools/system/tool_system.h"

namespace vellisk::toolsystem {

FileWrite WriteWholeFile(const std::string& path, std::string_view bytes) {
  FileHandle file(CreateOutputFile(path));
  if (!file) return FileWrite::CannotCreate;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  return file.Close() && written ? FileWrite::Done : FileWrite::CannotWrite;
}

} // namespace vellisk::toolsystem
