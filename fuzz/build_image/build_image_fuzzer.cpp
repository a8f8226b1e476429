// buildcd from a description, as a build makes one: a tree generated from the input under "disc",
// its disc.ctl written by Vellisk's own walk (CreateCtl), the shipped disc.cti, the region's system
// area and, when the input asks, a file list; then RunBuildcd. Whatever the tree and the list, the
// build either refuses in one line "FILE:LINE: what is wrong" and leaves no image, or writes an
// image in which
// - every directory record lies whole inside one sector of its directory's extent, and that
//   extent, every path table and every file's sectors lie inside the volume and the track, with
//   no two of them on one sector;
// - the records read back as the tree: every folder and file by name, each file's size and bytes
//   (a stream's sub-headers and data), nothing more;
// - with a file list written by the list's arithmetic for the tree, every directory and file at
//   the sector that arithmetic gives it.
//
// Input: byte 0 chooses the region (bits 0-1), the file list (bits 2-3: none, one by the
// arithmetic, one by the arithmetic with the input's changes, lines of the input's own), the
// system area's form (bit 4) and the processors the build may use (bits 5-6: one, two or three;
// one takes the sector pipeline's inline path, and a thread each for every core would cost more
// than the tiny build itself). Then commands of one byte, each with what it takes:
//   0 folder NAME (entered), 1 file NAME EXT SIZE, 2 back up one folder,
//   3 stream NAME EXT SECTORS FORMS, 4 file of a long NAME, 5 end of the tree.
// A NAME is a length byte and that many bytes, each a d-character (capital letter, digit, "_")
// unless it is 0xF0 or above, which gives a character a disc name may not hold. After the tree
// come the list's changes or lines.
#include "builder/control_file.h"
#include "fuzz/common/check.h"
#include "fuzz/common/input_bytes.h"
#include "fuzz/common/scratch.h"
#include "layout/layout_session.h"
#include "tests/harness/recording_ui.h"
#include "tools/buildcd/buildcd_command.h"

#include <sched.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "default_description.inc"

namespace fs = std::filesystem;
using vellisk::testing::Recorded;

namespace {

fs::path gRun; // the current folder of a build: disc.cti, disc.ctl, LICENSE\, disc\, the outputs
std::vector<int> gProcessors; // those the fuzzer was started on

// Lets buildcd see `count` processors: it starts an encoder for each one it may run on.
void UseProcessors(size_t count) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (size_t i = 0; i < count && i < gProcessors.size(); ++i) CPU_SET(gProcessors[i], &set);
  if (!gProcessors.empty()) sched_setaffinity(0, sizeof(set), &set);
}

constexpr int kMaxCommands = 96;
constexpr size_t kMaxAppPath = 250; // below the walk's 257, which would leave a folder empty
constexpr size_t kRawSector = 2352;
constexpr size_t kXaSector = 2336;
constexpr char kDCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
constexpr char kOddCharacters[] = "a-. $~\xe9"; // the last a Latin-1 byte
const char* const kExtensions[] = {"", ".DAT", ".BIN", ".TXT", ".EXE", ".CNF", ".47", ".D_T"};
const char* const kStreamExtensions[] = {".STR", ".XA", ".XAS"};

using Input = vellisk::fuzzing::InputBytes;

std::string NameFrom(Input& in, size_t longest) {
  const size_t length = 1 + in.Next() % longest;
  std::string name;
  for (size_t i = 0; i < length && in.More(); ++i) {
    const uint8_t b = in.Next();
    name += b >= 0xF0 ? kOddCharacters[b % (sizeof(kOddCharacters) - 1)]
                      : kDCharacters[b % (sizeof(kDCharacters) - 1)];
  }
  // The walk leaves out names that begin with a dot; the disc refuses dots in folder names.
  if (name.empty() || name[0] == '.') name.insert(0, "_");
  return name;
}

// `sectors` sectors as sectrim leaves a stream: sub-header twice, then the data; `forms` chooses
// each sector's form bit by bit, and the last sector ends the file.
std::vector<uint8_t> StreamBytes(uint32_t sectors, uint8_t forms) {
  std::vector<uint8_t> bytes(sectors * kXaSector);
  for (uint32_t i = 0; i < sectors; ++i) {
    uint8_t* sector = bytes.data() + i * kXaSector;
    const bool form2 = (forms >> i) & 1;
    uint8_t submode = form2 ? 0x64 : 0x48; // real time with audio in Form 2, data in Form 1
    if (i + 1 == sectors) submode |= 0x81;
    const uint8_t head[4] = {1, uint8_t(form2 ? 1 : 0), submode, 0};
    std::memcpy(sector, head, 4);
    std::memcpy(sector + 4, head, 4);
    for (size_t at = 8; at < kXaSector; ++at) sector[at] = uint8_t(at * 7 + i * 13 + forms);
  }
  return bytes;
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  vellisk::fuzzing::WriteWholeFile(path, bytes.data(), bytes.size());
}

// The tree of the input's commands below `root`, up to its end command.
void BuildTree(Input& in, const fs::path& root) {
  std::vector<fs::path> stack{root};
  for (int command = 0; command < kMaxCommands && in.More(); ++command) {
    const uint8_t op = in.Next() % 6;
    if (op == 5) return;
    if (op == 2) {
      if (stack.size() > 1) stack.pop_back();
      continue;
    }
    const fs::path& here = stack.back();
    std::string name = NameFrom(in, op == 4 ? 34 : 12);
    if (op == 1 || op == 4) name += kExtensions[in.Next() % std::size(kExtensions)];
    if (op == 3) name += kStreamExtensions[in.Next() % std::size(kStreamExtensions)];
    const fs::path path = here / name;
    std::error_code failed;
    if (vellisk::fuzzing::AppPath(path).size() > kMaxAppPath || fs::exists(path, failed)) continue;
    if (op == 0) {
      if (fs::create_directory(path, failed)) stack.push_back(path);
    } else if (op == 3) {
      const uint8_t count = in.Next();
      std::vector<uint8_t> bytes = StreamBytes(1 + count % 3, in.Next());
      if (count >= 0xF8) bytes.push_back(0); // not a whole number of sectors
      WriteFile(path, bytes);
    } else {
      const uint8_t size = in.Next();
      // Tiny files, some a sector or a few bytes more, some empty.
      const size_t bytes = size < 0xC0 ? size : 2048 * (size % 3 + 1) + (size % 2);
      std::vector<uint8_t> data(bytes);
      for (size_t at = 0; at < bytes; ++at) data[at] = uint8_t(at * 31 + size);
      WriteFile(path, data);
    }
  }
}

// ".\disc\A\B.DAT" for the tree path "A/B.DAT".
std::string ListPath(const std::string& treePath) {
  std::string path = ".\\disc";
  if (!treePath.empty()) path += "\\" + treePath;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// The walk's rule: the part after the name's last dot is exactly "XA", "STR" or "XAS".
bool IsStreamName(const std::string& name) {
  const size_t dot = name.rfind('.');
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  return extension == "XA" || extension == "STR" || extension == "XAS";
}

// A path as the disc gives it back, a file's with ";" at its end (the root is ""). disc.ctl names
// each folder and file unquoted, and its words end at blanks, so blanks around a name are no part
// of it; "S." and "S" are the one identifier "S.;1". Nothing for a name of blanks only, which
// disc.ctl writes as no name at all.
std::optional<std::string> DiscPath(const std::string& path, bool isFile) {
  if (path.empty()) return path;
  std::string disc, name;
  std::istringstream names(path);
  while (std::getline(names, name, '/')) {
    const size_t first = name.find_first_not_of(" \t"), last = name.find_last_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    disc += (disc.empty() ? "" : "/") + name.substr(first, last - first + 1);
  }
  if (isFile && disc.back() == '.') disc.pop_back();
  if (disc.empty() || disc.back() == '/') return std::nullopt; // a file named "."
  return isFile ? disc + ";" : disc; // a file "X" beside a folder "X " is no clash
}

struct TreeEntry {
  bool isDirectory = false;
  bool stream = false; // an XASource of disc.ctl
  std::vector<uint8_t> bytes;
  size_t children = 0;
};

// The tree as the disc must hold it, by disc path below "disc" ("A/B.DAT;"; the root is "").
// `clash` tells of what the disc cannot hold as the tree has it, which the build must refuse: two
// entries it cannot tell apart, or a name that is no name.
std::map<std::string, TreeEntry> TreeModel(const fs::path& root, bool& clash) {
  std::map<std::string, TreeEntry> tree;
  tree[""].isDirectory = true;
  clash = false;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    const std::string real = fs::relative(item.path(), root).generic_string();
    const std::optional<std::string> disc = DiscPath(real, !item.is_directory());
    if (!disc || tree.count(*disc) != 0) {
      clash = true;
      continue;
    }
    const std::string& path = *disc;
    TreeEntry& entry = tree[path];
    entry.isDirectory = item.is_directory();
    if (!entry.isDirectory) entry.bytes = vellisk::fuzzing::ReadWholeFile(item.path());
    entry.stream = !entry.isDirectory && IsStreamName(item.path().filename().string());
    const std::string parent = fs::path(path).parent_path().generic_string();
    ++tree[parent].children;
  }
  return tree;
}

// The order of the hierarchy, from disc.ctl as the walk wrote it: each directory (root first) and
// each file, by tree path.
struct Hierarchy {
  std::vector<std::string> directories{""};
  std::vector<std::string> files;
};

Hierarchy HierarchyOf(const std::string& control) {
  Hierarchy order;
  std::vector<std::string> at; // the folders the line stands in
  std::istringstream lines(control);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t start = line.find_first_not_of('\t');
    if (start == std::string::npos) continue;
    const std::string text = line.substr(start);
    auto joined = [&](const std::string& name) {
      std::string path;
      for (const std::string& folder : at) path += folder + "/";
      return path + name;
    };
    if (text.rfind("Directory ", 0) == 0) {
      order.directories.push_back(joined(text.substr(10)));
      at.push_back(text.substr(10));
    } else if (text == "EndDirectory") {
      at.pop_back();
    } else if (text.rfind("File ", 0) == 0) {
      order.files.push_back(joined(text.substr(5)));
    }
  }
  return order;
}

struct Placement {
  std::map<std::string, uint32_t> directories, files; // tree path -> the list's sector
};

// A list by the arithmetic: SADR, a DIR line of n + 2 per directory in the order of the hierarchy,
// a FILE line per file. The input may change the start, the counts and which DIR lines name
// their directory; the sectors each line gives are kept for the check.
std::string ArithmeticList(const Hierarchy& order, const std::map<std::string, TreeEntry>& tree,
                           Input* changes, Placement& placed) {
  auto change = [&](uint8_t keep) { return changes && changes->More() ? changes->Next() : keep; };
  std::string list = "HOL SLUS00747\r\n";
  long long running = 22 + (int(change(4)) - 4) % 5; // 18 to 26: the path tables end at 22
  list += "SADR " + std::to_string(running) + "\r\n";
  for (const std::string& path : order.directories) {
    const std::string disc = *DiscPath(path, false);
    const long long entries = long(tree.at(disc).children) + 2 + (int(change(128)) - 128) / 32;
    const bool named = change(0) & 1;
    list += "DIR " + std::to_string(entries) + (named ? " " + ListPath(path) : "") + "\r\n";
    placed.directories[disc] = uint32_t(running);
    running += std::max<long long>(0, (entries * 64 + 2047) / 2048);
  }
  for (const std::string& path : order.files) {
    list += "FILE " + ListPath(path) + "\r\n";
    const std::string disc = *DiscPath(path, true);
    const size_t size = tree.at(disc).bytes.size();
    placed.files[disc] = size == 0 ? 0 : uint32_t(running);
    running += (size + 2047) / 2048;
  }
  list += "EXE .\\disc\\SLUS_007.47\r\n";
  return list;
}

// Lines of the input's own, naming the tree's directories and files or nothing of it.
std::string FreeList(Input& in, const Hierarchy& order) {
  static const char* const kKeywords[] = {"SADR", "DIR", "FILE", "HOL", "EXE", "; DIR", "dir"};
  std::string list;
  while (in.More()) {
    const uint8_t op = in.Next();
    std::string line = kKeywords[op % std::size(kKeywords)];
    const uint8_t value = in.Next();
    std::string path;
    const size_t item = in.Next();
    if (!order.files.empty() && item % 2 == 0)
      path = ListPath(order.files[item / 2 % order.files.size()]);
    else
      path = ListPath(order.directories[item / 2 % order.directories.size()]);
    if (line == "SADR") line += " " + std::to_string(int(value) - 8 + 22 - 100 * (value >= 0xF8));
    if (line == "DIR" || line == "dir") line += " " + std::to_string(int(value) - 16);
    if (line == "FILE" || ((op >> 3) & 1)) line += " " + path;
    list += line + ((op & 0x40) ? "\n" : "\r\n");
  }
  return list;
}

uint32_t Little32(const uint8_t* at) {
  return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
uint32_t Big32(const uint8_t* at) {
  return uint32_t(at[3]) | uint32_t(at[2]) << 8 | uint32_t(at[1]) << 16 | uint32_t(at[0]) << 24;
}
uint32_t Blocks(uint64_t bytes) { return uint32_t((bytes + 2047) / 2048); }

struct Span {
  uint32_t start, sectors;
  std::string what;
};

// disc.img read back with no code of the writer.
class Image {
public:
  explicit Image(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
    FUZZ_CHECK(bytes_.size() >= 64 && std::memcmp(bytes_.data(), "VLSKCDXA", 8) == 0);
    offset_ = Little32(bytes_.data() + 12);
    sectors_ = Little32(bytes_.data() + 20);
    FUZZ_CHECK(bytes_.size() == offset_ + size_t(sectors_) * kRawSector);
  }
  uint32_t sectors() const { return sectors_; }
  const uint8_t* Raw(uint32_t sector) const {
    FUZZ_CHECK(sector < sectors_);
    return bytes_.data() + offset_ + size_t(sector) * kRawSector;
  }
  const uint8_t* Data(uint32_t sector) const { return Raw(sector) + 24; }

private:
  std::vector<uint8_t> bytes_;
  uint32_t offset_ = 0, sectors_ = 0;
};

struct ReadEntry {
  bool isDirectory = false;
  uint32_t extent = 0, size = 0;
};

class VolumeCheck {
public:
  explicit VolumeCheck(const Image& image) : image_(image) {
    const uint8_t* pvd = image_.Data(16);
    FUZZ_CHECK(pvd[0] == 1 && std::memcmp(pvd + 1, "CD001", 5) == 0);
    volume_ = Little32(pvd + 80);
    FUZZ_CHECK(volume_ <= image_.sectors());
    spans_.push_back({0, 18, "system area and descriptors"});
    const uint32_t tableSectors = std::max<uint32_t>(1, Blocks(Little32(pvd + 132)));
    for (uint32_t table :
         {Little32(pvd + 140), Little32(pvd + 144), Big32(pvd + 148), Big32(pvd + 152)})
      if (table != 0) Claim({table, tableSectors, "a path table"});
    Directory("", Little32(pvd + 158), Little32(pvd + 166), Little32(pvd + 158), 0);
    std::sort(spans_.begin(), spans_.end(),
              [](const Span& a, const Span& b) { return a.start < b.start; });
    for (size_t i = 1; i < spans_.size(); ++i)
      FUZZ_CHECK(spans_[i].start >= spans_[i - 1].start + spans_[i - 1].sectors);
  }
  const std::map<std::string, ReadEntry>& entries() const { return entries_; }

private:
  void Claim(const Span& span) {
    FUZZ_CHECK(uint64_t(span.start) + span.sectors <= volume_);
    spans_.push_back(span);
  }

  // Every record whole inside one sector of the extent; the first two name the directory itself
  // and its parent.
  void Directory(const std::string& path, uint32_t extent, uint32_t length, uint32_t parent,
                 int depth) {
    FUZZ_CHECK(depth <= 8 && length > 0 && length % 2048 == 0);
    Claim({extent, length / 2048, "directory /" + path});
    entries_[path] = {true, extent, length};
    int record = 0;
    for (uint32_t sector = 0; sector < length / 2048; ++sector) {
      const uint8_t* data = image_.Data(extent + sector);
      for (size_t at = 0; at < 2048 && data[at] != 0; at += data[at], ++record) {
        const uint8_t size = data[at];
        FUZZ_CHECK(size >= 34 && at + size <= 2048);
        const uint8_t idLength = data[at + 32];
        FUZZ_CHECK(33u + idLength + 14u <= size);
        const std::string id(reinterpret_cast<const char*>(data + at + 33), idLength);
        const uint32_t start = Little32(data + at + 2), bytes = Little32(data + at + 10);
        FUZZ_CHECK(Big32(data + at + 6) == start && Big32(data + at + 14) == bytes);
        const bool isDirectory = data[at + 25] & 2;
        if (record < 2) {
          FUZZ_CHECK(idLength == 1 && id[0] == char(record) && isDirectory);
          FUZZ_CHECK(start == (record == 0 ? extent : parent));
          continue;
        }
        const std::string child = (path.empty() ? "" : path + "/") + NameOf(id, isDirectory);
        FUZZ_CHECK(entries_.count(isDirectory ? child : child + ";") == 0);
        if (isDirectory) {
          Directory(child, start, bytes, extent, depth + 1);
        } else {
          entries_[child + ";"] = {false, start, bytes};
          if (bytes > 0) Claim({start, Blocks(bytes), child});
        }
      }
    }
    FUZZ_CHECK(record >= 2);
  }

  static std::string NameOf(std::string id, bool isDirectory) {
    if (isDirectory) return id;
    FUZZ_CHECK(id.size() > 2 && id.compare(id.size() - 2, 2, ";1") == 0);
    id.resize(id.size() - 2);
    if (!id.empty() && id.back() == '.') id.pop_back(); // a name without a dot gets one on the disc
    return id;
  }

  const Image& image_;
  uint32_t volume_ = 0;
  std::vector<Span> spans_;
  std::map<std::string, ReadEntry> entries_;
};

// A file's bytes as the image holds them: Form 1 data, or a stream's sub-header and data.
void CheckBytes(const Image& image, const ReadEntry& read, const std::vector<uint8_t>& bytes,
                bool stream) {
  if (!stream) {
    for (size_t at = 0; at < bytes.size(); at += 2048) {
      const size_t take = std::min<size_t>(2048, bytes.size() - at);
      FUZZ_CHECK(std::memcmp(image.Data(read.extent + uint32_t(at / 2048)), &bytes[at], take) == 0);
    }
    return;
  }
  for (size_t i = 0; i < bytes.size() / kXaSector; ++i) {
    const uint8_t* source = &bytes[i * kXaSector];
    const bool form2 = source[2] & 0x20;
    FUZZ_CHECK(std::memcmp(image.Raw(read.extent + uint32_t(i)) + 16, source,
                           8 + (form2 ? 2324 : 2048)) == 0);
  }
}

// "buildcd: FILE:LINE: what is wrong" as the last line, FILE one of the build's own.
void CheckRefusal(const std::string& err) {
  FUZZ_CHECK(!err.empty() && err.back() == '\n');
  const size_t start = err.rfind('\n', err.size() - 2);
  const std::string line = err.substr(start == std::string::npos ? 0 : start + 1);
  FUZZ_CHECK(line.rfind("buildcd: ", 0) == 0);
  std::string rest = line.substr(9);
  if (rest.rfind(".\\", 0) == 0) rest.erase(0, 2);
  bool known = false;
  for (const char* file : {"disc.cti:", "disc.ctl:", "filelist.txt:"})
    if (rest.rfind(file, 0) == 0) {
      known = true;
      rest.erase(0, std::strlen(file));
    }
  if (!known) std::fprintf(stderr, "refusal without its file: %s", line.c_str());
  FUZZ_CHECK(known);
  size_t digits = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
  FUZZ_CHECK(digits > 0 && rest[0] != '0' && rest.compare(digits, 2, ": ") == 0);
  FUZZ_CHECK(rest.size() > digits + 2);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const fs::path scratch = vellisk::fuzzing::MakeScratchFolder("build_image");
  gRun = scratch / "run";
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0)
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &set)) gProcessors.push_back(cpu);
  vellisk::fuzzing::ConfineWrites({scratch}, *argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Input in{data, size, 1};
  const int region = data[0] % 4 % 3;
  const int listMode = (data[0] >> 2) & 3;
  UseProcessors(1 + (data[0] >> 5) % 4 % 3);
  vellisk::fuzzing::EmptyFolder(gRun);
  fs::create_directories(gRun / "disc");
  fs::create_directories(gRun / "LICENSE");
  const vellisk::fuzzing::CurrentFolder current(gRun);

  static const char* const kLicences[] = {"LICENSEJ.DAT", "LICENSEA.DAT", "LICENSEE.DAT"};
  WriteFile(gRun / "LICENSE" / kLicences[region],
            std::vector<uint8_t>((data[0] & 16) ? 32768 : 28032, uint8_t(0x40 + region)));
  vellisk::fuzzing::WriteWholeFile(gRun / "disc.cti", kDefaultDescription, kDefaultDescriptionSize);
  BuildTree(in, gRun / "disc");

  Recorded().Clear();
  vellisk::LayoutSession session{};
  session.Region = region;
  const std::string rootPath = vellisk::fuzzing::AppPath(gRun / "disc");
  vellisk::CreateCtl(rootPath.c_str(), session);
  FUZZ_CHECK(Recorded().boxes.empty());
  const std::vector<uint8_t> control = vellisk::fuzzing::ReadWholeFile(gRun / "disc.ctl");

  bool clash = false;
  const std::map<std::string, TreeEntry> tree = TreeModel(gRun / "disc", clash);
  const Hierarchy order = HierarchyOf(std::string(control.begin(), control.end()));
  FUZZ_CHECK(clash || order.directories.size() + order.files.size() == tree.size());
  Placement placed;
  if (clash) {
    // No list: its lines would name what the tree cannot hold.
  } else if (listMode == 1 || listMode == 2) {
    const std::string list = ArithmeticList(order, tree, listMode == 2 ? &in : nullptr, placed);
    WriteFile(gRun / "filelist.txt", std::vector<uint8_t>(list.begin(), list.end()));
  } else if (listMode == 3) {
    const std::string list = FreeList(in, order);
    WriteFile(gRun / "filelist.txt", std::vector<uint8_t>(list.begin(), list.end()));
  }

  std::ostringstream out, err;
  static const char* const kOptions[] = {"-zjp", "-zus", "-zeu"};
  const int status = vellisk::buildcd::RunBuildcd(
      {"-e1", "-i", "-l", "-m", kOptions[region], "disc.cti"}, out, err);
  FUZZ_CHECK(status == 0 || status == 1);
  for (const char* temporary : {"disc.img.part", "QSHEET.TOC.part", "CDW900E.TOC.part"})
    FUZZ_CHECK(!fs::exists(gRun / temporary));
  if (status == 1) {
    CheckRefusal(err.str());
    FUZZ_CHECK(!fs::exists(gRun / "disc.img"));
    return 0;
  }
  FUZZ_CHECK(!clash);

  const Image image(vellisk::fuzzing::ReadWholeFile(gRun / "disc.img"));
  const VolumeCheck volume(image);
  FUZZ_CHECK(volume.entries().size() == tree.size());
  for (const auto& [path, entry] : tree) {
    const auto found = volume.entries().find(path);
    if (found == volume.entries().end())
      std::fprintf(stderr, "not on the disc: /%s\n", path.c_str());
    FUZZ_CHECK(found != volume.entries().end());
    const ReadEntry& read = found->second;
    FUZZ_CHECK(read.isDirectory == entry.isDirectory);
    // A list by the arithmetic (changed or not) places every directory and file it names.
    const bool byList = listMode == 1 || listMode == 2;
    if (entry.isDirectory) {
      if (byList) FUZZ_CHECK(read.extent == placed.directories.at(path));
      continue;
    }
    FUZZ_CHECK(read.size == entry.bytes.size());
    CheckBytes(image, read, entry.bytes, entry.stream);
    if (byList) FUZZ_CHECK(read.extent == placed.files.at(path));
  }
  return 0;
}
