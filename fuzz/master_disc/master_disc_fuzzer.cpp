// Discs mastered by a tool of this target's own (mastered_disc.*, disc_plan.*: no code of buildcd
// or of the sector library), using the freedoms ISO 9660 and CD-XA leave a mastering tool, taken
// apart by ripcd and built again as the printed command builds them (the file list's table, the
// walk into disc.ctl, buildcd with the shipped disc.cti, stripiso). For every disc:
// - ripcd takes it (every disc here is one the formats allow);
// - unless ripcd's summary named what it cannot carry ("not carried: ...", files that "cannot keep
//   their sectors", names buildcd will refuse), the rebuild of the unchanged rip succeeds and is
//   the original track in every sector;
// - after one file of the rip grows, the rebuild succeeds and every table slot that the file
//   list fills holds where the rebuilt image puts its file: a FILE line's slot the file's sector
//   and length, an ENTRY line that follows a file the file's sector.
//
// Input: three bytes of freedoms to use (disc_plan.h's Freedom bits; only those allowed count),
// then what disc_plan.cpp reads byte by byte. The environment's MASTER_DISC_HOLD_BACK, a
// comma-separated list of freedom names (say "full-directories,empty-file-sectors"), holds those
// back from every input; MASTER_DISC_GROW=named grows only a file that the game's table names;
// MASTER_DISC_KEEP_SECTORS=1 takes ripcd's "cannot keep their sectors" for a finding where the
// table names its files in the order of their sectors and the path tables are where buildcd puts
// them (freedoms table-order and path-tables unused);
// MASTER_DISC_SAY=1 prints what ripcd said of each disc and the file list it wrote.
#include "fuzz/common/check.h"
#include "fuzz/common/scratch.h"
#include "fuzz/master_disc/disc_plan.h"
#include "tests/tools/disc_reader.h"
#include "tests/tools/game_build.h"
#include "tools/ripcd/ripcd_command.h"

#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace fs = std::filesystem;
using vellisk::fuzzing::PlannedGame;

namespace {

fs::path gScratch;
uint32_t gAllowed = vellisk::fuzzing::kAllFreedoms;
vellisk::fuzzing::GrowChoice gGrow = vellisk::fuzzing::GrowChoice::AnyFile;
bool gKeepSectors = false;

std::string UsedFreedoms(uint32_t used) {
  std::string names;
  for (const auto& freedom : vellisk::fuzzing::kFreedomNames)
    if (used & freedom.freedom) names += (names.empty() ? "" : ",") + std::string(freedom.name);
  return names.empty() ? "none" : names;
}

[[noreturn]] void Finding(const PlannedGame& game, const std::string& what,
                          const std::string& details) {
  std::fprintf(stderr, "master_disc: %s\n  freedoms used: %s\n%s\n", what.c_str(),
               UsedFreedoms(game.used).c_str(), details.c_str());
  std::abort();
}

// What the mastered disc holds at a sector, for a finding's description.
std::string OwnerOf(const PlannedGame& game, uint32_t sector) {
  const vellisk::fuzzing::MasteredDisc& disc = game.disc;
  if (sector < 16) return "system area";
  if (sector == 16) return "primary descriptor";
  if (sector == 17) return "terminator";
  for (const uint32_t table : {disc.tableL, disc.tableL2, disc.tableM, disc.tableM2})
    if (table != 0 && sector == table) return "path table";
  for (size_t f = 0; f < disc.folders.size(); ++f)
    if (sector >= disc.folders[f].extent &&
        sector < disc.folders[f].extent + disc.folders[f].sectors)
      return "directory \\" + disc.FolderPath(f);
  for (const auto& file : disc.files)
    if (file.Sectors() > 0 && sector >= file.sector && sector < file.sector + file.Sectors())
      return std::string(file.stream ? "stream" : "file") + " \\" + disc.PathOf(file);
  // A record whose length counts 2336 bytes a sector names more blocks of 2048 than it has.
  for (const auto& file : disc.files)
    if (file.Sectors() > 0 && sector >= file.sector &&
        sector < file.sector + (file.RecordedLength() + 2047) / 2048)
      return "past the sectors of \\" + disc.PathOf(file) +
             ", inside the blocks its record's length names";
  return sector < disc.VolumeEnd() ? "sectors that nothing names" : "past the volume";
}

std::string Differences(const PlannedGame& game, const std::vector<uint8_t>& original,
                        const std::vector<uint8_t>& rebuilt) {
  std::ostringstream text;
  if (original.size() != rebuilt.size())
    text << "  the track has " << rebuilt.size() / 2352 << " sectors, the original "
         << original.size() / 2352 << "\n";
  size_t shown = 0;
  for (size_t at = 0; at + 2352 <= std::min(original.size(), rebuilt.size()); at += 2352) {
    if (std::memcmp(original.data() + at, rebuilt.data() + at, 2352) == 0) continue;
    if (shown++ == 12) {
      text << "  and more\n";
      break;
    }
    const uint32_t sector = uint32_t(at / 2352);
    size_t first = 0;
    while (original[at + first] == rebuilt[at + first]) ++first;
    text << "  sector " << sector << " (" << OwnerOf(game, sector) << ") differs from byte "
         << first << "\n";
  }
  return text.str();
}

// With MASTER_DISC_SAY set, the steps of an input on standard error.
void Say(const std::string& text) {
  if (std::getenv("MASTER_DISC_SAY")) std::fprintf(stderr, "%s", text.c_str());
}

// ripcd's summary names what the rip cannot carry, before anything is written.
bool NamesALoss(const std::string& said) {
  for (const char* words :
       {"ripcd: not carried: ", " cannot keep their sectors", "buildcd will refuse"})
    if (said.find(words) != std::string::npos) return true;
  return false;
}

int RegionOfRip(const fs::path& rip) {
  const char* const kFiles[] = {"LICENSEJ.DAT", "LICENSEA.DAT", "LICENSEE.DAT"};
  for (int region = 0; region < 3; ++region)
    if (fs::exists(rip / "LICENSE" / kFiles[region])) return region;
  return 0;
}

// ".\disc\DATA\X.DAT" as the native path below the rip, and as the disc reader's "/DATA/X.DAT".
fs::path NativeIn(const fs::path& rip, const std::string& listPath) {
  fs::path native = rip;
  std::istringstream parts(listPath.substr(2));
  for (std::string part; std::getline(parts, part, '\\');) native /= part;
  return native;
}

std::string DiscPath(const std::string& listPath) {
  std::string path = listPath.substr(std::string(".\\disc").size());
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

uint32_t Little(const uint8_t* at, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | at[i];
  return value;
}

uint32_t Number(const std::string& word) { return uint32_t(std::stoul(word, nullptr, 0)); }

// Every slot that the list fills against the rebuilt image.
void CheckTable(const PlannedGame& game, const fs::path& rip, const std::string& said) {
  const auto listBytes = vellisk::fuzzing::ReadWholeFile(rip / "filelist.txt");
  std::istringstream lines(std::string(listBytes.begin(), listBytes.end()));
  struct Slot {
    std::string keyword, path;
    size_t index;
  };
  std::vector<Slot> slots;
  long offset = -1;
  std::string exe;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line.substr(0, line.find(';')));
    std::vector<std::string> word;
    for (std::string w; words >> w;) word.push_back(w);
    if (word.empty()) continue;
    if (word[0] == "TABLE" && word.size() >= 3) offset = long(Number(word[1]));
    if (word[0] == "EXE" && word.size() >= 2) exe = word[1];
    if (word[0] == "FILE" && word.size() >= 2) slots.push_back({"FILE", word[1], slots.size()});
    if (word[0] == "ENTRY")
      slots.push_back({"ENTRY", word.size() >= 5 ? word[4] : "", slots.size()});
  }
  if (offset < 0 || exe.empty()) {
    Say("the list has no TABLE line or no EXE line\n");
    return;
  }
  const vellisk::testing::RawDisc disc(vellisk::fuzzing::ReadWholeFile(rip / "disc.bin"));
  const vellisk::testing::DiscEntry* boot = disc.Find(DiscPath(exe));
  if (!boot) Finding(game, "the rebuilt image has no " + exe, said);
  const std::vector<uint8_t> executable = disc.ReadFile(*boot);
  std::ostringstream wrong;
  size_t checked = 0;
  for (const Slot& slot : slots) {
    if (slot.path.empty()) continue;
    ++checked;
    const size_t at = size_t(offset) + 8 * slot.index;
    if (at + 8 > executable.size()) break;
    // A name without a dot may come back with the dot of an empty extension: the same name.
    const vellisk::testing::DiscEntry* file = disc.Find(DiscPath(slot.path));
    if (!file) file = disc.Find(DiscPath(slot.path) + ".");
    if (!file) {
      wrong << "  " << slot.keyword << " " << slot.path << ": not on the rebuilt image\n";
      continue;
    }
    const uint32_t length = Little(executable.data() + at, 4);
    const uint32_t sector = Little(executable.data() + at + 4, 3);
    std::error_code error;
    const uint32_t bytes = uint32_t(fs::file_size(NativeIn(rip, slot.path), error));
    const uint32_t expectedSector =
        slot.keyword == "FILE" && bytes == 0 ? 0 : file->start & 0xFFFFFF;
    if (sector != expectedSector || (slot.keyword == "FILE" && length != bytes))
      wrong << "  slot " << slot.index + 1 << " (" << slot.keyword << " " << slot.path << ") holds "
            << length << " bytes at " << sector << "; the image has the file at " << file->start
            << ", " << bytes << " bytes in the rip\n";
  }
  Say("table at byte " + std::to_string(offset) + ": " + std::to_string(checked) +
      " slots checked against the rebuilt image\n");
  if (!wrong.str().empty())
    Finding(game,
            "after \\" + game.disc.PathOf(game.disc.files[game.grow]) + " grew by " +
                std::to_string(game.growBy) + " bytes the table names other places than the image",
            wrong.str() + said);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  if (const char* holdBack = std::getenv("MASTER_DISC_HOLD_BACK")) {
    std::string unknown;
    gAllowed = vellisk::fuzzing::AllowedFreedoms(holdBack, unknown);
    if (!unknown.empty()) {
      std::fprintf(stderr, "MASTER_DISC_HOLD_BACK: no freedom is called %s\n", unknown.c_str());
      std::exit(2);
    }
  }
  gKeepSectors = std::getenv("MASTER_DISC_KEEP_SECTORS") != nullptr;
  if (const char* grow = std::getenv("MASTER_DISC_GROW")) {
    if (std::strcmp(grow, "named") == 0) {
      gGrow = vellisk::fuzzing::GrowChoice::NamedFile;
    } else if (std::strcmp(grow, "any") != 0) {
      std::fprintf(stderr, "MASTER_DISC_GROW: %s is neither \"any\" nor \"named\"\n", grow);
      std::exit(2);
    }
  }
  // One processor: buildcd then encodes inline instead of preparing batches for a thread of
  // every core, which would cost more than the small discs themselves.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0)
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &set)) {
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        sched_setaffinity(0, sizeof(set), &set);
        break;
      }
  gScratch = vellisk::fuzzing::MakeScratchFolder("master_disc");
  vellisk::fuzzing::SilenceStandardOutput();
  vellisk::fuzzing::ConfineWrites({gScratch}, *argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const PlannedGame game = vellisk::fuzzing::PlanGame(data, size, gAllowed, gGrow);
  const std::vector<uint8_t> original = game.disc.Master();

  const fs::path run = gScratch / "run";
  vellisk::fuzzing::EmptyFolder(run);
  vellisk::fuzzing::CurrentFolder current(run);
  vellisk::fuzzing::WriteWholeFile("orig.bin", original.data(), original.size());

  std::string said;
  if (vellisk::testing::Rip("orig.bin", "rip", said) != 0)
    Finding(game, "ripcd refused the disc", said);
  // MASTER_DISC_SAY=1 shows what ripcd said of every disc, to see why an input passes.
  Say("freedoms used: " + UsedFreedoms(game.used) + "\n" + said);
  const bool loss = NamesALoss(said);
  const fs::path rip = run / "rip";
  if (std::getenv("MASTER_DISC_SAY")) {
    const auto list = vellisk::fuzzing::ReadWholeFile(rip / "filelist.txt");
    Say("filelist.txt:\n" + std::string(list.begin(), list.end()));
  }
  // A table in the order of its files' sectors, with the path tables where buildcd puts them:
  // the list can give every file the sector it has.
  using vellisk::fuzzing::kPathTables;
  using vellisk::fuzzing::kTableOrder;
  if (gKeepSectors && !(game.used & (kTableOrder | kPathTables)) &&
      said.find(" cannot keep their sectors") != std::string::npos)
    Finding(game, "ripcd says files cannot keep their sectors of a table in the order of its files",
            said);
  const int region = RegionOfRip(rip);
  std::string problems = vellisk::testing::BuildGame(rip, vellisk::fuzzing::AppPath(rip), region);
  if (!loss) {
    if (!problems.empty())
      Finding(game, "the rebuild of the unchanged rip failed", problems + said);
    const auto rebuilt = vellisk::fuzzing::ReadWholeFile(rip / "disc.bin");
    const std::string differ = Differences(game, original, rebuilt);
    if (!differ.empty())
      Finding(game, "the rebuild of the unchanged rip differs from the original", differ + said);
  } else if (!problems.empty()) {
    Say("the rebuild failed:\n" + problems);
    return 0;
  }

  if (game.grow == SIZE_MAX) return 0;
  std::string path = game.disc.PathOf(game.disc.files[game.grow]);
  fs::path native = rip / "disc";
  std::istringstream parts(path);
  for (std::string part; std::getline(parts, part, '\\');) native /= part;
  if (!fs::exists(native)) {
    Say("the rip has no " + native.string() + " to grow\n");
    return 0;
  }
  std::vector<unsigned char> bytes = vellisk::fuzzing::ReadWholeFile(native);
  bytes.resize(bytes.size() + game.growBy, 0x5A);
  vellisk::fuzzing::WriteWholeFile(native, bytes.data(), bytes.size());
  problems = vellisk::testing::BuildGame(rip, vellisk::fuzzing::AppPath(rip), region);
  if (!problems.empty()) {
    Say("the rebuild after growing failed:\n" + problems);
    if (loss) return 0;
    Finding(game, "the rebuild after \\" + path + " grew failed", problems + said);
  }
  CheckTable(game, rip, said);
  return 0;
}
