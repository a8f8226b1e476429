#include "layout/table_writer.h"

#include "discrules/list_arithmetic.h"
#include "discrules/list_placement.h"
#include "layout/layout_session.h"
#include "platform/files.h"
#include "support/format.h"
#include "support/messages.h"
#include "support/paths.h"
#include "support/whole_files.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace vellisk {

// length (bytes 0-3), start sector (4-6), check byte (7), little-endian: discrules::PutEntry
static_assert(sizeof(LayoutSession::Entry) == discrules::kEntrySize);

namespace {

// Files are read for their check bytes in pieces of this size, through a buffer on a page.
constexpr size_t kPieceBytes = size_t{1} << 20;
constexpr size_t kPageBytes = 4096;

// An executable that ends before its table would need bytes that are not there: it is refused.
constexpr const char* kShortExecutableFormat =
    "%s is too short for the file table: %d bytes, the table ends at %d";
// The table names the executable itself, and its check byte is one of the bytes it sums.
constexpr const char* kOwnCheckFormat =
    "%s: the table's entry for this executable cannot carry its check byte, which lies at byte %d, "
    "a multiple of 512 that the check byte sums: the entry keeps the check byte of the executable "
    "before the table was written";

// The last component of a path, after its last backslash.
const char* LastComponent(const char* path) {
  const char* slash = std::strrchr(path, '\\');
  return slash ? slash + 1 : path;
}

bool HasExtension(const char* path) { return std::strchr(LastComponent(path), '.') != nullptr; }

// A name without a dot has no extension, so no stream extension either.
bool IsStreamFile(const char* path) {
  return HasExtension(path) && discrules::IsTableStreamExtension(ExtensionOf(path));
}


uint8_t CheckByteOf(const std::vector<unsigned char>& content) {
  return discrules::CheckByteOf(content.data(), content.size());
}

struct Measured {
  int32_t length = 0;
  uint8_t check = 0;
  FileFound found = FileFound::Read;
};

// Length and check byte of a file, from one open: a file whose check byte does not depend on its
// bytes (a stream, or any file of a table without check bytes) is only measured; any other is read
// once and both come from its content, which gives what FileLength and CheckByte would give for
// half the opens (an open is the dearest part of a FILE line on some systems).
Measured Measure(const std::string& path, discrules::CheckRule rule) {
  const bool stream = IsStreamFile(path.c_str());
  const bool readsBytes = rule == discrules::CheckRule::Xor && !stream;
  Measured file;
  file.check = discrules::CheckByteUnder(rule, stream, 0);
  std::FILE* in = path.empty() ? nullptr : platform::OpenStream(path, "rb");
  if (!in) {
    file.found = FileFound::Unreadable;
    return file;
  }
  const std::optional<int64_t> size = platform::StreamSize(in);
  if (!size || *size > INT32_MAX) {
    std::fclose(in);
    file.found = size ? FileFound::TooLarge : FileFound::Unreadable;
    return file;
  }
  file.length = int32_t(*size);
  if (readsBytes && file.length > 0) {
    // Read in pieces through one buffer that every file reuses: a buffer the size of each file
    // was cleared and faulted in page by page, a third of the time the table took. The buffer
    // starts on a page, as the system's file cache does: the copy of a read into a buffer 16
    // bytes past a page (where the allocator puts a large block) stalls each load on the store
    // just before it, 3x the time. What cannot be read counts as zero bytes, as in a short read,
    // and zeros change no check byte.
    alignas(kPageBytes) static unsigned char piece[kPieceBytes];
    uint8_t check = 0;
    uint64_t offset = 0;
    for (size_t got = 1; offset < uint64_t(file.length) && got > 0; offset += got) {
      const size_t want = size_t(std::min<uint64_t>(kPieceBytes, uint64_t(file.length) - offset));
      got = std::fread(piece, 1, want, in);
      check ^= discrules::CheckByteOfPiece(piece, got, offset);
    }
    file.check = discrules::CheckByteUnder(rule, stream, check);
  }
  std::fclose(in);
  return file;
}

// The file lies where the list's walk puts it, as SADR and DIR lines move it.
FileFound BuildEntry(LayoutSession& session, const std::string& path) {
  const std::optional<discrules::TablePlace> place = TablePlaceOf(session);
  const Measured file = Measure(path, place ? place->check : discrules::CheckRule::Xor);
  discrules::ListWalk walk{session.StartSector, session.RunningSector};
  const discrules::LinePlacement placed =
      discrules::PlaceLine(walk, discrules::kTolerantPolicy, {}, "FILE", path, file.length);
  session.RunningSector = walk.runningSector;
  // The check byte is 0 for an empty file: nothing to combine.
  discrules::PutEntry(session.Entry, discrules::EntryOf(file.length, placed.first, file.check));
  return file.found;
}

// Entry goes into the next slot of the table, when there is one (a HOL line made it) and the game
// has a place for it (a profile, or a TABLE line).
bool StoreEntry(LayoutSession& session) {
  if (!session.Table || !TablePlaceOf(session)) return true;
  std::vector<uint8_t>& table = *session.Table;
  if (session.TableFill < 0 || size_t(session.TableFill) + kEntrySize > table.size()) return false;
  std::copy(session.Entry, session.Entry + kEntrySize, table.begin() + session.TableFill);
  session.TableFill += kEntrySize;
  return true;
}

// The slots of the table that name the executable it is written into get the check byte of the
// executable with the table in it. Every such slot carries the same byte c; the ones whose check
// byte lies at a multiple of 512 put c into the exclusive-or themselves, so with an odd number of
// them c = x ^ c, which only x = 0 (the other bytes' exclusive-or) allows.
void CheckItsOwnSlots(std::vector<uint8_t>& table, size_t offset,
                      std::vector<unsigned char>& content, const std::string& target,
                      const std::vector<FileSlot>& fileSlots) {
  std::vector<size_t> own; // the slots' check bytes in the table
  for (const FileSlot& slot : fileSlots)
    if (slot.at >= 0 && size_t(slot.at) + kEntrySize <= table.size() &&
        RebuildPath(slot.path.c_str()) == target &&
        discrules::GetEntry(table.data() + slot.at).length == content.size() && !content.empty())
      own.push_back(size_t(slot.at) + kEntrySize - 1);
  if (own.empty()) return;
  bool selfCovering = false;
  for (const size_t at : own) {
    content[offset + at] = 0;
    selfCovering ^= (offset + at) % 512 == 0;
  }
  const uint8_t others = CheckByteOf(content);
  if (selfCovering && others != 0) {
    ShowAppMessage(kOwnCheckFormat, target.c_str(), int32_t(offset + own.front()));
    for (const size_t at : own) content[offset + at] = table[at];
    return;
  }
  for (const size_t at : own) table[at] = content[offset + at] = others;
}

} // namespace

// Folder, name and extension joined again, as the table writers name every file. A line without
// an argument names no file; rebuilt, it would name the root folder, which posix can open. A
// name without a dot is that name alone: split and joined it would become "NAME\.NAME".
std::string RebuildPath(const char* path) {
  if (*path == '\0') return {};
  if (!HasExtension(path)) return DirectoryOf("%s", path);
  return FormatString("%s\\%s.%s", DirectoryOf("%s", path).c_str(), NameOf(path).c_str(),
                      ExtensionOf(path));
}

EntryOutcome AddFileEntry(LayoutSession& session, const char* path) {
  EntryOutcome outcome;
  outcome.file = BuildEntry(session, RebuildPath(path));
  outcome.tableFull = !StoreEntry(session);
  return outcome;
}

bool AddRawEntry(LayoutSession& session, const discrules::TableEntry& entry) {
  discrules::PutEntry(session.Entry, entry);
  return StoreEntry(session);
}

void WriteExecutableTable(LayoutSession& session, const char* path,
                          const std::vector<FileSlot>& fileSlots) {
  const std::string target = RebuildPath(path);
  // GetSize reports an executable that cannot be opened; the content loaded decides how many
  // bytes go back, so a file that changed in between cannot make the write read past the buffer.
  GetSize(target);
  std::optional<std::vector<unsigned char>> content = LoadFile("%s", target.c_str());

  const std::optional<discrules::TablePlace> place = TablePlaceOf(session);
  const bool hasTable = session.Table && place && !session.Table->empty();
  if (content && hasTable) {
    const size_t end = size_t(place->offset) + session.Table->size();
    if (content->size() < end) {
      ShowAppMessage(kShortExecutableFormat, target.c_str(), int32_t(content->size()),
                     int32_t(end));
      return;
    }
    std::copy(session.Table->begin(), session.Table->end(), content->begin() + place->offset);
    if (place->check == discrules::CheckRule::Xor && !IsStreamFile(target.c_str()))
      CheckItsOwnSlots(*session.Table, size_t(place->offset), *content, target, fileSlots);
  }

  // An empty executable is written back as empty; only a missing one counts as no data.
  static const unsigned char kNoBytes = 0;
  const unsigned char* data = !content ? nullptr : content->empty() ? &kNoBytes : content->data();
  Extract(data, content ? int32_t(content->size()) : 0, "%s", target.c_str());
}

int32_t FileLength(const char* path) {
  std::FILE* file = platform::OpenStream(path, "rb");
  if (!file) return 0;
  const std::optional<int64_t> size = platform::StreamSize(file);
  std::fclose(file);
  // A size the stream cannot give, or one of 2 GiB or more, is no length the table can hold.
  if (!size || *size < 0 || *size > INT32_MAX) return 0;
  return int32_t(*size);
}

uint8_t CheckByte(const char* path) {
  const std::optional<std::vector<unsigned char>> content = LoadFile("%s", path);
  return content ? CheckByteOf(*content) : 0;
}

} // namespace vellisk
