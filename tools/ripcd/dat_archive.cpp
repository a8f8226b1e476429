/*
 * Takes a zip archive held whole in memory and returns the unpacked text of its single dat entry.
 * It works from the back: the end record leads to the central directory, the directory to the
 * entry's local header, and that header to the data. Offsets and lengths taken from the archive
 * are checked against the end record's position before bytes are read through them, since neither
 * Le nor the raw pointers check bounds. The text is returned only once its CRC-32 agrees with the
 * directory.
 */
#include "tools/ripcd/dat_archive.h"

#include "tools/ripcd/chd_codecs.h"
#include "tools/ripcd/path_names.h"
#include "tools/ripcd/rip_error.h"
#include "tools/system/tool_system.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vellisk::ripcd {

namespace {

// Only the fixed parts of the three records; names, extra fields and comments follow them, with
// lengths the records give.
constexpr size_t kEndBytes = 22, kCentralBytes = 46, kLocalBytes = 30;
constexpr uint32_t kMostDatBytes = 1u << 30;
// Deflate codes at best 258 bytes in two bits: no stream inflates to more than 1032 times its size.
constexpr uint64_t kMostDeflateRatio = 1032;

// Reads a little-endian number of at most 4 bytes, going from the last byte down: 10 02 gives
// 0x0210. The caller must have made sure that at + size lies within `bytes`.
uint32_t Le(const std::string& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | uint8_t(bytes[at + size_t(i)]);
  return value;
}

bool IsDatName(const std::string& name) {
  return HasExtension(name, ".dat") || HasExtension(name, ".xml"); // a folder's ends in '/'
}

// One entry as the central directory gives it; `local` is the offset of its local header from the
// start of the archive.
struct Entry {
  std::string name;
  uint16_t flags = 0, method = 0;
  uint32_t crc = 0, packed = 0, size = 0, local = 0;
};

} // namespace

// Input shorter than four bytes, even empty, compares unequal rather than throwing.
bool IsZipArchive(const std::string& bytes) { return bytes.compare(0, 4, "PK\x03\x04", 4) == 0; }

std::string DatOfZip(const std::string& bytes, const std::string& archive, std::string& shown) {
  shown = archive;
  const auto damaged = [&](const std::string& what) {
    return RipError(archive + " is a damaged zip archive: " + what);
  };
  // The end record lies in the last 22 bytes, or before an archive comment of up to 64 KiB.
  size_t end = std::string::npos;
  // Without this test the subtraction would wrap for input shorter than an end record.
  if (bytes.size() >= kEndBytes)
    for (size_t at = bytes.size() - kEndBytes;; --at) {
      // The signature could also occur inside a comment or packed data, so the record's comment
      // must also reach exactly to the end: in 1000 bytes with a 10-byte comment, only 968 + 22 +
      // 10 fits.
      if (bytes.compare(at, 4, "PK\x05\x06", 4) == 0 &&
          at + kEndBytes + Le(bytes, at + 20, 2) == bytes.size()) {
        end = at;
        break;
      }
      // Stopping at 0 here keeps the loop's --at from wrapping round.
      if (at == 0 || bytes.size() - at > kEndBytes + 65535) break;
    }
  if (end == std::string::npos) throw damaged("it has no end record (cut short?)");
  const uint32_t count = Le(bytes, end + 10, 2);
  const uint32_t directoryBytes = Le(bytes, end + 12, 4), directory = Le(bytes, end + 16, 4);
  if (directory == 0xFFFFFFFFu || count == 0xFFFF)
    throw RipError(archive + " is a zip archive of the large form (ZIP64), which ripcd does not "
                             "read: unpack the dat and give it");
  // Added in 64 bits, as two 32-bit values could wrap and pass the test.
  if (uint64_t(directory) + directoryBytes > end)
    throw damaged("its central directory lies past its end");
  std::vector<Entry> dats;
  std::vector<std::string> names;
  // The fixed 46 bytes are checked before any field is read, the three variable lengths before the
  // name is taken.
  for (size_t at = directory, i = 0; i < count; ++i) {
    if (at + kCentralBytes > end || bytes.compare(at, 4, "PK\x01\x02", 4) != 0)
      throw damaged("entry " + std::to_string(i + 1) + " of its central directory is not there");
    Entry entry;
    entry.flags = uint16_t(Le(bytes, at + 8, 2));
    entry.method = uint16_t(Le(bytes, at + 10, 2));
    entry.crc = Le(bytes, at + 16, 4);
    entry.packed = Le(bytes, at + 20, 4);
    entry.size = Le(bytes, at + 24, 4);
    const uint32_t nameBytes = Le(bytes, at + 28, 2), extraBytes = Le(bytes, at + 30, 2),
                   commentBytes = Le(bytes, at + 32, 2);
    entry.local = Le(bytes, at + 42, 4);
    if (at + kCentralBytes + nameBytes + extraBytes + commentBytes > end)
      throw damaged("entry " + std::to_string(i + 1) + " of its central directory is cut short");
    entry.name = bytes.substr(at + kCentralBytes, nameBytes);
    // Kept for the message that lists what an archive without a dat holds.
    names.push_back(entry.name);
    if (IsDatName(entry.name)) dats.push_back(entry);
    at += kCentralBytes + nameBytes + extraBytes + commentBytes;
  }
  if (dats.empty()) {
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    throw RipError(archive + " is a zip archive that holds no dat file (no name ending in .dat "
                             "or .xml" +
                   (list.empty() ? std::string(")") : "; it holds " + list + ")"));
  }
  if (dats.size() > 1) {
    std::string list;
    for (const Entry& dat : dats) list += (list.empty() ? "" : ", ") + dat.name;
    throw RipError(archive + " holds " + std::to_string(dats.size()) + " dat files (" + list +
                   "): unpack the one of this disc's system and give it");
  }
  const Entry& dat = dats.front();
  shown = archive + " (" + dat.name + ")";
  if (dat.flags & 1) throw RipError(shown + " is encrypted: unpack it and give the dat");
  if (dat.method != 0 && dat.method != 8)
    throw RipError(shown + " is packed with method " + std::to_string(dat.method) +
                   ", which ripcd does not read (it reads stored and deflated entries): unpack "
                   "it and give the dat");
  // Checked before the text is allocated, so a false size cannot ask for huge memory: 1000
  // deflated bytes may claim at most 1032000. For a stored entry, equal sizes also let the range
  // check on `packed` cover the copy of `size` bytes.
  if (dat.size > kMostDatBytes || (dat.method == 0 && dat.packed != dat.size) ||
      (dat.method == 8 && dat.size > uint64_t(dat.packed) * kMostDeflateRatio))
    throw damaged(dat.name + " gives sizes no dat file has");
  if (uint64_t(dat.local) + kLocalBytes > end || bytes.compare(dat.local, 4, "PK\x03\x04", 4) != 0)
    throw damaged(dat.name + "'s local header is not where the directory says");
  // The local header has its own name and extra lengths, which may differ from the directory's, so
  // the data's start is computed from these.
  const uint64_t data = uint64_t(dat.local) + kLocalBytes + Le(bytes, dat.local + 26, 2) +
                        Le(bytes, dat.local + 28, 2);
  if (data + dat.packed > end) throw damaged(dat.name + "'s data runs past the directory");
  std::string text(dat.size, '\0');
  uint8_t* into = reinterpret_cast<uint8_t*>(text.data());
  const uint8_t* from = reinterpret_cast<const uint8_t*>(bytes.data()) + data;
  if (dat.method == 0)
    std::copy(from, from + dat.size, into);
  else if (dat.size > 0 && !InflateRaw(from, dat.packed, into, dat.size))
    throw damaged(dat.name + "'s deflated data ends early or does not inflate");
  // Taken over the unpacked text, for stored and deflated entries alike.
  toolsystem::ContentHasher crc(toolsystem::kCrc32);
  crc.Add(into, text.size());
  if (crc.Finish().crc32 != dat.crc)
    throw damaged(dat.name + "'s CRC-32 is not the one the archive gives");
  return text;
}

} // namespace vellisk::ripcd
