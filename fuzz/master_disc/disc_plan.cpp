/*
 * Turns a string of bytes into a full description of a disc and of the file table inside its boot
 * executable. Each choice draws the next byte from one source, so the sequence of draws is the
 * input format: adding, dropping or moving one changes what later bytes mean. Some draws happen
 * only when a freedom is in use or an earlier byte took that branch. The planner adds folders,
 * files, the boot files, volume settings and the placement, in that order; the table comes last
 * because it records the sectors that the layout assigns. Files refer to folders, and the table to
 * files, by index.
 */
#include "fuzz/master_disc/disc_plan.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>

namespace vellisk::fuzzing {

// A new freedom needs a row here, the larger count, its bit in kAllFreedoms and a wider mask in
// the Planner constructor, where 0x03 passes only bits 16 and 17.
const FreedomName kFreedomNames[18] = {
    {kRecordOrder, "record-order"},
    {kFullDirectories, "full-directories"},
    {kSpareDirectorySectors, "spare-directory-sectors"},
    {kEmptyFileSectors, "empty-file-sectors"},
    {kOwnerIds, "owner-ids"},
    {kAttributeBits, "attribute-bits"},
    {kNamesWithoutDot, "names-without-dot"},
    {kVersions, "versions"},
    {kDates, "dates"},
    {kGaps, "gaps"},
    {kSystemArea, "system-area"},
    {kPathTables, "path-tables"},
    {kStreamsOf2048, "streams-of-2048"},
    {kHiddenAssociated, "hidden-associated"},
    {kSubHeaders, "sub-headers"},
    {kDeepFolders, "deep-folders"},
    {kStreamLast, "stream-last"},
    {kTableOrder, "table-order"},
};

uint32_t AllowedFreedoms(const std::string& holdBack, std::string& unknown) {
  uint32_t allowed = kAllFreedoms;
  std::istringstream names(holdBack);
  for (std::string name; std::getline(names, name, ',');) {
    // An empty list, a doubled comma or a trailing one holds nothing back.
    if (name.empty()) continue;
    bool found = false;
    for (const FreedomName& freedom : kFreedomNames)
      if (name == freedom.name) {
        allowed &= ~uint32_t(freedom.freedom);
        found = true;
      }
    // Appends to what the caller passed in; an unknown name leaves the mask as it was.
    if (!found) unknown += (unknown.empty() ? "" : ",") + name;
  }
  return allowed;
}

namespace {

// 37 characters besides the terminating zero, which the draws leave out. Unique has the 37 written
// out, so the two must change together.
constexpr char kCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
const char* const kDataExtensions[] = {"DAT", "BIN", "TIM", "VB", "VH", "SEQ", "TXT", "PAK"};
const char* const kStreamExtensions[] = {"STR", "XA", "XAS"};
// The input's bytes, and past its end bytes that follow from it: a short input still describes
// a disc of many files.
class Bytes {
public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {
    // Not the three bytes of freedoms: the same input with other freedoms held back describes
    // the same disc but for them.
    for (size_t i = 3; i < size; ++i) state_ = (state_ ^ data[i]) * 16777619u;
  }
  uint8_t Next() {
    if (at_ < size_) return data_[at_++];
    // The low bits of a generator modulo 2^32 repeat after a few steps, so the byte comes from
    // bits 16 to 23.
    state_ = state_ * 1103515245u + 12345;
    return uint8_t(state_ >> 16);
  }

private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
  uint32_t state_ = 2166136261u;
};

// The extensions whose table entries the game's tools mark as streams.
const char* const kTableStreamExtensions[] = {"XA", "XAS", "STR", "BSS", "ITP", "VBS", "EMS"};

// Makes one plan: Plan uses up in_ and fills taken_, so each planner runs it once. used_ is
// settled in the constructor and stays fixed from then on.
class Planner {
public:
  Planner(const uint8_t* data, size_t size, uint32_t allowed, GrowChoice grow)
      : in_{data, size}, grow_(grow) {
    const uint32_t wanted =
        uint32_t(in_.Next()) | uint32_t(in_.Next()) << 8 | uint32_t(in_.Next() & 0x03) << 16;
    used_ = wanted & allowed;
  }

  bool Uses(Freedom freedom) const { return (used_ & freedom) != 0; }

  PlannedGame Plan() {
    PlannedGame game;
    MasteredDisc& disc = game.disc;
    disc.seed = in_.Next();
    // Years count from 1900, so this is noon on 4 March of 1990 to 2009; the zone counts quarter
    // hours, 36 being nine hours ahead of GMT.
    baseDate_ = {uint8_t(90 + in_.Next() % 20), 3, 4, 12, 0, 0, 36};
    disc.order = !Uses(kRecordOrder)
                     ? RecordOrder::Iso
                     : (in_.Next() & 1 ? RecordOrder::Plain : RecordOrder::Placement);
    PlanFolders(disc);
    // 2 to 25 attempts, or 2 to 81 with full directories. PlanFile adds nothing when the folder it
    // draws is full, so the disc may get fewer files.
    const size_t files = 2 + in_.Next() % (Uses(kFullDirectories) ? 80 : 24);
    for (size_t i = 0; i < files; ++i) PlanFile(disc);
    PlanBoot(game);
    PlanVolume(disc);
    PlanPlacement(disc);
    // The layout needs the finished placement, and PlanTable needs the sectors. PlanTable then
    // overwrites bytes of the executable without changing its size, so the layout still holds.
    disc.LayOut();
    PlanTable(game);
    game.used = used_;
    return game;
  }

private:
  // Draws nothing unless dates are free. Braces evaluate left to right, so the bytes are taken in
  // field order. Days stop at 28 to exist in every month, and the zone runs from -48 to 52 quarter
  // hours.
  RecordDate Date() {
    if (!Uses(kDates)) return baseDate_;
    return {uint8_t(70 + in_.Next() % 60),
            uint8_t(1 + in_.Next() % 12),
            uint8_t(1 + in_.Next() % 28),
            uint8_t(in_.Next() % 24),
            uint8_t(in_.Next() % 60),
            uint8_t(in_.Next() % 60),
            uint8_t(int8_t(int(in_.Next() % 101) - 48))};
  }

  XaField Xa(uint16_t attributes, uint8_t fileNumber) {
    XaField xa{0, 0, attributes, fileNumber};
    if (Uses(kOwnerIds) && in_.Next() & 1) {
      xa.owner = uint16_t(in_.Next() << 8 | in_.Next());
      xa.group = uint16_t(in_.Next() << 8 | in_.Next());
    }
    // The high five bits, which tell the kind of entry and its form, stay; only the permission
    // bits change. 0x8D55 keeps 0x8800.
    if (Uses(kAttributeBits) && in_.Next() & 1)
      xa.attributes = uint16_t((attributes & 0xF800) | ((in_.Next() << 8 | in_.Next()) & 0x07FF));
    return xa;
  }

  // A name of up to `most` d-characters, at least one.
  std::string Word(size_t most) {
    const size_t length = 1 + in_.Next() % most;
    std::string word;
    for (size_t i = 0; i < length; ++i) word += kCharacters[in_.Next() % (sizeof kCharacters - 1)];
    return word;
  }

  // A name that no other entry of `folder` has.
  std::string Unique(size_t folder, std::string name) {
    // The stem is cut to six characters so that two more still make at most eight. If ABCDEFGH.DAT
    // is taken, the next tries are ABCDEFAA.DAT and ABCDEFAB.DAT. The loop's insert also reserves
    // the name that is returned. There are 1369 suffixes, far more than the entries a folder can
    // get here.
    const size_t dot = std::min(name.find('.'), name.size());
    const std::string stem = name.substr(0, std::min<size_t>(dot, 6)), rest = name.substr(dot);
    for (int n = 0; !taken_[folder].insert(name).second; ++n)
      name = stem + kCharacters[n / 37 % 37] + kCharacters[n % 37] + rest;
    return name;
  }

  void PlanFolders(MasteredDisc& disc) {
    MasteredFolder root;
    root.date = Date();
    root.xa = Xa(0x8D55, 0);
    disc.folders.push_back(root);
    taken_.resize(1);
    const size_t count = in_.Next() % (Uses(kDeepFolders) ? 12 : 6);
    for (size_t i = 0; i < count; ++i) {
      MasteredFolder folder;
      // Deep: each folder below the one before; else below the root or a folder of the root.
      size_t parent = in_.Next() % disc.folders.size();
      if (Uses(kDeepFolders) && in_.Next() % 4 != 0) parent = disc.folders.size() - 1;
      // A parent at depth 2 or more is replaced by the root, so without deep folders none lies
      // deeper than 2.
      if (!Uses(kDeepFolders) && Depth(disc, parent) >= 2) parent = 0;
      folder.parent = parent;
      folder.name = Unique(parent, Word(8));
      folder.date = Date();
      folder.xa = Xa(0x8D55, 0);
      if (Uses(kHiddenAssociated) && in_.Next() % 4 == 0) folder.flags |= 0x01;
      if (Uses(kSpareDirectorySectors) && in_.Next() % 3 == 0)
        folder.spareSectors = 1 + in_.Next() % 2;
      disc.folders.push_back(folder);
      // Keeps taken_ in step with disc.folders, since both are indexed by folder.
      taken_.emplace_back();
    }
    if (Uses(kSpareDirectorySectors) && in_.Next() % 3 == 0)
      disc.folders[0].spareSectors = 1 + in_.Next() % 2;
  }

  // Ends because a parent is chosen among the folders already present, so its index is lower than
  // its child's, down to the root at 0.
  static size_t Depth(const MasteredDisc& disc, size_t folder) {
    size_t depth = 0;
    for (; folder != 0; folder = disc.folders[folder].parent) ++depth;
    return depth;
  }

  // Entries of a folder, counting its own two records: without full directories, as many as
  // 64 bytes each fit into its sectors.
  bool Room(const MasteredDisc& disc, size_t folder) const {
    if (Uses(kFullDirectories)) return true;
    // taken_ counts subfolders as well as files. With 29 names, 2 + 29 + 1 = 32 records of 64
    // bytes just fill 2048; with 30 the folder is full.
    size_t entries = 2 + taken_[folder].size();
    (void)disc;
    return entries + 1 <= 32;
  }

  void PlanFile(MasteredDisc& disc) {
    MasteredFile file;
    file.folder = in_.Next() % disc.folders.size();
    if (!Room(disc, file.folder)) return;
    const uint8_t kind = in_.Next();
    file.stream = kind % 5 == 0;
    std::string name = Word(8);
    if (file.stream)
      name += std::string(".") + kStreamExtensions[in_.Next() % 3];
    else if (!(Uses(kNamesWithoutDot) && kind % 7 == 1))
      name += std::string(".") + kDataExtensions[in_.Next() % 8];
    file.name = Unique(file.folder, name);
    if (Uses(kVersions) && in_.Next() % 3 == 0) file.version = in_.Next() % 13;
    file.date = Date();
    if (Uses(kHiddenAssociated)) file.flags = in_.Next() & 0x05;
    // The index makes the seed differ from file to file within a disc.
    const unsigned seed = unsigned(disc.files.size() * 131 + disc.seed);
    if (file.stream) {
      PlanStream(file, seed);
    } else {
      // Empty, whole sectors, or any length up to some 9 KB.
      const uint8_t size = in_.Next();
      // A size byte of 9 gives 9 % 8 = 1 and 1 + 9 / 8 % 4 = 2 whole blocks. The last case reaches
      // 255 * 37 + 255 = 9690 bytes.
      size_t bytes = size % 8 == 0   ? 0
                     : size % 8 == 1 ? size_t(1 + size / 8 % 4) * kBlock
                                     : size_t(in_.Next()) * 37 + in_.Next();
      // Tests the length and not the size byte, because the last case also gives 0 when both its
      // bytes are 0.
      if (bytes == 0 && Uses(kEmptyFileSectors))
        file.empty = in_.Next() & 1 ? EmptyFile::OwnSector : EmptyFile::NextOnesSector;
      file.bytes = PatternBytes(bytes, seed);
      file.xa = Xa(0x0D55, 0);
      static const uint8_t kLast[] = {0x89, 0x08, 0x09, 0x88};
      if (Uses(kSubHeaders)) file.lastSubmode = kLast[in_.Next() % 4];
    }
    disc.files.push_back(file);
  }

  void PlanStream(MasteredFile& file, unsigned seed) {
    const uint32_t sectors = 1 + in_.Next() % 6;
    const uint8_t number = Uses(kSubHeaders) ? in_.Next() : 1;
    const uint8_t channel = Uses(kSubHeaders) ? in_.Next() : in_.Next() % 2;
    const bool interleaved = in_.Next() & 1; // video Form 1 sectors between the audio ones
    file.bytes = PatternBytes(size_t(sectors) * kXaSector, seed);
    for (uint32_t i = 0; i < sectors; ++i) {
      uint8_t* sector = file.bytes.data() + size_t(i) * kXaSector;
      // Even sectors, starting with the first, so an interleaved stream of one sector holds no
      // audio.
      const bool video = interleaved && i % 2 == 0;
      uint8_t submode = video ? 0x48 : 0x64;
      uint8_t coding = video ? 0 : 0x05;
      if (Uses(kSubHeaders)) {
        coding = in_.Next();
        static const uint8_t kAudio[] = {0x20, 0x24, 0x28, 0x61};
        // Bit 0x20 marks Form 2. All the audio values have it and both video values lack it, so a
        // replaced submode keeps the sector's form.
        if (in_.Next() % 4 == 0) submode = video ? 0x08 : kAudio[in_.Next() % 4];
      }
      // The end-of-file bit is added after the submode is settled, so a replacement cannot lose
      // it.
      if (i + 1 == sectors) submode |= 0x80;
      const uint8_t head[4] = {number, channel, submode, coding};
      std::memcpy(sector, head, 4);
      // CD-XA records the four sub-header bytes twice, and the copies must agree.
      std::memcpy(sector + 4, head, 4);
      // A Form 2 sector with EDC, or without (its last 4 bytes 0).
      if (!video && in_.Next() % 3 == 0)
        std::memset(sector + 2332, 0, 4);
      else
        sector[2335] |= 1;
    }
    file.lengthOf2048 = Uses(kStreamsOf2048) && in_.Next() & 1;
    // Form 1 and Form 2 interleaved, or Form 2 alone. These are among the high bits that Xa leaves
    // untouched, so the choice survives random permission bits.
    uint16_t attributes = interleaved ? 0x3D55 : 0x1555;
    if (Uses(kAttributeBits) && in_.Next() % 3 == 0) attributes = 0x0D55; // says Form 1
    file.xa = Xa(attributes, number);
  }

  void PlanBoot(PlannedGame& game) {
    MasteredDisc& disc = game.disc;
    static const char* const kPrefixes[] = {"SLPS", "SLUS", "SLES"};
    const std::string prefix = kPrefixes[in_.Next() % 3];
    const std::string boot = prefix + "_9" + std::to_string(10 + in_.Next() % 90) + "." +
                             std::to_string(10 + in_.Next() % 90);
    MasteredFile exe;
    exe.name = Unique(0, boot);
    exe.date = Date();
    exe.xa = Xa(0x0D55, 0);
    game.tableOffset = 0x800 + 8 * size_t(in_.Next());
    // At least 0x1000 bytes follow the table's start, which is room for 512 slots. With at most 82
    // files to name and an extra entry before each, the table needs 164 at most.
    exe.bytes = PatternBytes(game.tableOffset + 0x1000 + size_t(in_.Next()) * 13, disc.seed + 7);
    std::memcpy(exe.bytes.data(), "PS-X EXE", 8);
    game.boot = disc.files.size();
    disc.files.push_back(exe);
    MasteredFile cnf;
    // No other planned file gets the extension CNF or a numeric one, so for both boot files Unique
    // only reserves the name.
    cnf.name = Unique(0, "SYSTEM.CNF");
    const std::string text =
        "BOOT = cdrom:\\" + exe.name + ";1\r\nTCB = 4\r\nEVENT = 10\r\n" + "STACK = 801FFF00\r\n";
    cnf.bytes.assign(text.begin(), text.end());
    cnf.date = Date();
    cnf.xa = Xa(0x0D55, 0);
    disc.files.push_back(cnf);
  }

  void PlanVolume(MasteredDisc& disc) {
    disc.licenceRegion = in_.Next() % 3;
    if (Uses(kSystemArea)) {
      if (in_.Next() & 1) disc.licenceRegion = 3;
      for (SystemSector& sector : disc.systemArea) sector = SystemSector(in_.Next() % 4);
    }
    if (Uses(kDates)) {
      // Sixteen digits as ISO 9660 writes a volume date, down to hundredths of a second:
      // 1985010203040510 is 2 January 1985, 03:04:05.10.
      disc.created = "19" + std::to_string(70 + in_.Next() % 30) + "0102030405" +
                     std::to_string(10 + in_.Next() % 90);
      disc.dateOffset = int8_t(int(in_.Next() % 101) - 48);
    }
    if (Uses(kPathTables)) {
      // A 0 means that the optional copy is absent. The second case leaves sectors 21 and 22
      // between the M table and the first directory; the last puts each copy before its main
      // table.
      switch (in_.Next() % 3) {
      case 0: disc.tableL2 = disc.tableM2 = 0, disc.tableM = 19, disc.firstDirectory = 20; break;
      case 1: disc.tableL2 = 0, disc.tableM = 20, disc.tableM2 = 0, disc.firstDirectory = 23; break;
      default: disc.tableL = 19, disc.tableL2 = 18, disc.tableM = 21, disc.tableM2 = 20; break;
      }
    }
    if (Uses(kGaps)) disc.spareTrackSectors = in_.Next() % 3;
  }

  // The files in an order of their own, with gaps between them.
  void PlanPlacement(MasteredDisc& disc) {
    std::vector<size_t> order(disc.files.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Swaps each position with one at or below it. One byte per swap reaches every position, as
    // there are far fewer than 256 files.
    for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[in_.Next() % i]);
    // A stream whose length counts 2336 bytes a sector names more blocks of 2048 than it has
    // sectors: as the track's last, its extent reaches past the track's end.
    if (!Uses(kStreamLast))
      std::stable_partition(order.begin(), order.end(),
                            [&](size_t file) { return disc.files[file].stream; });
    // A gap goes in front of a file, so none follows the last one. The executable and SYSTEM.CNF
    // are not streams, so with streams moved forward a plain file always ends the order.
    for (const size_t file : order) {
      if (Uses(kGaps) && in_.Next() % 4 == 0)
        disc.placement.push_back({true, 0, 1 + uint32_t(in_.Next() % 3), bool(in_.Next() & 1)});
      disc.placement.push_back({false, file, 0, true});
    }
  }

  static bool TableStreamName(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    // Compares the whole extension, so VB does not match VBS. Among the planned names exactly the
    // streams match.
    for (const char* extension : kTableStreamExtensions)
      if (name.substr(dot + 1) == extension) return true;
    return false;
  }

  // The table as the game's own tools wrote it: an entry per file of some of the disc's, in the
  // order of their sectors or one of their own, and a few that name nothing; a stream's length
  // counts its 2336-byte sectors, and its check byte is 0xFF.
  void PlanTable(PlannedGame& game) {
    MasteredDisc& disc = game.disc;
    std::vector<size_t> named;
    for (size_t i = 0; i < disc.files.size(); ++i)
      if (i != game.boot && !disc.files[i].bytes.empty() && in_.Next() % 4 != 0) named.push_back(i);
    // Shuffles even when the sort below undoes it, so the bytes after it are read alike with or
    // without kTableOrder.
    for (size_t i = named.size(); i > 1; --i) std::swap(named[i - 1], named[in_.Next() % i]);
    if (!Uses(kTableOrder))
      std::stable_sort(named.begin(), named.end(), [&](size_t a, size_t b) {
        return disc.files[a].sector < disc.files[b].sector;
      });
    for (const size_t file : named) {
      if (in_.Next() % 8 == 0)
        game.table.push_back({SIZE_MAX, 4000u + in_.Next(), 9000u + in_.Next(), 0x21});
      const MasteredFile& f = disc.files[file];
      uint8_t check = 0xFF;
      if (!TableStreamName(f.name)) {
        check = 0;
        // XOR of the first byte of every 512: a file of 1100 bytes contributes bytes 0, 512 and
        // 1024. The executable is not among the named files, so writing the table cannot make a
        // check byte stale.
        for (size_t at = 0; at < f.bytes.size(); at += 512) check ^= f.bytes[at];
      }
      game.table.push_back({file, uint32_t(f.bytes.size()), f.sector, check});
    }
    MasteredFile& exe = disc.files[game.boot];
    // Whole slots from the table's start to the executable's end; all are zeroed first, so no
    // pattern bytes remain after the last entry.
    const size_t room = (exe.bytes.size() - game.tableOffset) / 8;
    if (game.table.size() > room) game.table.resize(room);
    std::fill(exe.bytes.begin() + long(game.tableOffset),
              exe.bytes.begin() + long(game.tableOffset + 8 * room), 0);
    for (size_t i = 0; i < game.table.size(); ++i) {
      uint8_t* at = exe.bytes.data() + game.tableOffset + 8 * i;
      const TableSlotPlan& slot = game.table[i];
      // Low byte first: four bytes of length, three of sector, then the check byte. Sector 300 is
      // stored as 2C 01 00.
      for (int b = 0; b < 4; ++b) at[b] = uint8_t(slot.length >> (8 * b));
      for (int b = 0; b < 3; ++b) at[4 + b] = uint8_t(slot.sector >> (8 * b));
      at[7] = slot.check;
    }
    // A file (not the executable) grows by some bytes after the unchanged rebuild.
    std::set<size_t> inTable;
    // Entries that name no file add SIZE_MAX, which equals no file's index.
    for (const TableSlotPlan& slot : game.table) inTable.insert(slot.file);
    std::vector<size_t> growable;
    for (size_t i = 0; i < disc.files.size(); ++i)
      if (i != game.boot && !disc.files[i].stream &&
          (grow_ == GrowChoice::AnyFile || inTable.count(i) != 0))
        growable.push_back(i);
    // With AnyFile, SYSTEM.CNF always qualifies. With NamedFile the list can be empty, and grow
    // then keeps SIZE_MAX, which tells the caller to skip that step.
    if (!growable.empty()) {
      game.grow = growable[in_.Next() % growable.size()];
      // Between 1 and 10201 bytes, so the file really grows.
      game.growBy = 1 + uint32_t(in_.Next()) * 40;
    }
  }

  Bytes in_;
  GrowChoice grow_;
  uint32_t used_ = 0;
  RecordDate baseDate_;
  std::vector<std::set<std::string>> taken_;
};

} // namespace

PlannedGame PlanGame(const uint8_t* data, size_t size, uint32_t allowed, GrowChoice grow) {
  return Planner(data, size, allowed, grow).Plan();
}

} // namespace vellisk::fuzzing
