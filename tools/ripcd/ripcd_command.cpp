#include "tools/ripcd/ripcd_command.h"

#include "discrules/game_tables.h"
#include "discrules/path_form.h"
#include "discrules/regions.h"
#include "discrules/table_lines.h"
#include "tools/cdxa/disc_names.h"
#include "tools/cdxa/original_image.h"
#include "tools/ripcd/audio_rip.h"
#include "tools/ripcd/boot_file.h"
#include "tools/ripcd/build_kit.h"
#include "tools/ripcd/chd_file.h"
#include "tools/ripcd/chd_image.h"
#include "tools/ripcd/dat_archive.h"
#include "tools/ripcd/dat_match.h"
#include "tools/ripcd/disc_image.h"
#include "tools/ripcd/input_guard.h"
#include "tools/ripcd/kept_facts.h"
#include "tools/ripcd/kept_runs.h"
#include "tools/ripcd/kit_description.h"
#include "tools/ripcd/licence_region.h"
#include "tools/ripcd/list_plan.h"
#include "tools/ripcd/rip_error.h"
#include "tools/ripcd/rip_notes.h"
#include "tools/ripcd/rip_staging.h"
#include "tools/ripcd/rip_writer.h"
#include "tools/ripcd/sector_audit.h"
#include "tools/ripcd/form_search.h"
#include "tools/ripcd/subchannel_rip.h"
#include "tools/ripcd/table_search.h"
#include "tools/ripcd/volume_reader.h"
#include "tools/system/tool_system.h"
#include "version.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <new>
#include <optional>

namespace vellisk::ripcd {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: ripcd [--replace] [--dat FILE] IMAGE [FOLDER]\n"
    "       ripcd --help | --version\n"
    "  Reads a PlayStation image (a .cue with its raw 2352-byte track, a CHD, a raw .bin, or a\n"
    "  .iso) and writes into FOLDER (default: the current directory) disc\\ with every file of\n"
    "  the volume,\n"
    "  LICENSE\\LICENSEx.DAT with the system area, audio\\ and tracks.cti with a cue sheet's\n"
    "  audio tracks, filelist.txt, keep.txt with keep\\ (what the file list cannot say, for a\n"
    "  rebuild byte for byte) and original.txt (the image's files with their SHA-1, which\n"
    "  PATCH makes the release's patches against), ready for a Vellisk build;\n"
    "  adds the programs of a build that lie beside ripcd (vellisk, utility\\ with buildcd,\n"
    "  stripiso, sectrim and patchcd, and disc.cti) and prints the command that builds the disc\n"
    "  there.\n"
    "  Prints each track's size, CRC-32, MD5 and SHA-1 as a dump's track file holds it, and the\n"
    "  whole image's, and keeps them in original-hashes.txt for the rebuild to compare with;\n"
    "  --dat FILE names the entry of that dat file (XML, or a zip archive holding one) whose\n"
    "  every track matches, or the tracks that do not. A .sbi or .lsd named like IMAGE (a\n"
    "  protection's sub-channel) goes into FOLDER as disc.sbi or disc.lsd, beside the rebuilt\n"
    "  disc.cue.\n"
    "  A FOLDER that holds disc\\, filelist.txt or that LICENSE file already is refused;\n"
    "  --replace replaces them.\n";
// Caps two lists of the summary: the entries that cannot keep their sectors and the table slots
// that name no file. With 23 of either, 20 are printed and then "and 3 more".
constexpr size_t kMovedShown = 20;

// Tallies for the summary. They overlap: a stream counts in files and in streams, and a hidden
// record counts in hidden as well as under its kind.
struct Counts {
  size_t files = 0, streams = 0, directories = 0, hidden = 0;
  std::vector<std::string> notCarried;
  std::vector<std::string> badNames; // names that buildcd refuses: the rebuild needs them changed
};

// Runs after ExtractFiles, which settles which entries are streams. ripped runs parallel to
// volume.entries, so one index serves both.
Counts CountEntries(const RippedVolume& volume, const std::vector<RippedFile>& ripped) {
  Counts counts;
  for (size_t i = 0; i < volume.entries.size(); ++i) {
    const VolumeEntry& entry = volume.entries[i];
    if (entry.hidden) ++counts.hidden;
    // The first entry is exempt from the name rules but is still counted below.
    if (i > 0) {
      const std::string problem = entry.isDirectory ? cdxa::DirectoryNameProblem(entry.name)
                                                    : cdxa::FileNameProblem(entry.name);
      // A bad name does not stop the rip: the file is carried under it, and the summary tells the
      // user to rename it before a rebuild.
      if (!problem.empty()) counts.badNames.push_back("\\" + entry.path + ": " + problem);
    }
    // Audio entries must be tested before carried: ExtractFiles skips them without setting it, so
    // in the other order each would be reported as a lost stream.
    if (entry.isDirectory) {
      ++counts.directories;
    } else if (entry.audioTrack > 0) {
      // a DA record: said with its track
    } else if (!ripped[i].carried) {
      counts.notCarried.push_back("\\" + entry.path +
                                  " (a stream: a .iso holds no Form 2 sectors)");
    } else {
      ++counts.files;
      if (entry.stream) ++counts.streams;
    }
  }
  return counts;
}

// The folders that buildcd would refuse for their depth: the root is level 1, and a hierarchy
// holds 8 levels.
std::vector<std::string> TooDeep(const RippedVolume& volume) {
  std::vector<std::string> deep;
  std::vector<int> level(volume.entries.size(), 1);
  for (size_t i = 1; i < volume.entries.size(); ++i) {
    const VolumeEntry& entry = volume.entries[i];
    level[i] = level[entry.parent] + 1;
    if (entry.isDirectory && level[i] > cdxa::kMaxDirectoryLevels &&
        level[entry.parent] <= cdxa::kMaxDirectoryLevels)
      deep.push_back("\\" + entry.path + ": it stands at level " + std::to_string(level[i]) +
                     " of the hierarchy, and buildcd writes " +
                     std::to_string(cdxa::kMaxDirectoryLevels) +
                     " levels at most, the root included; move it higher to rebuild");
  }
  return deep;
}

// A folder as the system writes its paths, ending in its separator: "rip/" on posix, "rip\" on
// Windows, whichever separators the argument used.
std::string ShownFolder(const std::string& folderArgument) {
  std::string shown = fs::path(discrules::SystemPathOf(folderArgument.empty() ? "." : folderArgument))
                          .make_preferred()
                          .string();
  if (shown.back() != fs::path::preferred_separator) shown += char(fs::path::preferred_separator);
  return shown;
}

// Where the table lies, what its entries name, and each slot kept by its values.
void PrintTable(std::ostream& out, const BootFacts& boot, const TableMatch& table) {
  // What the search has to say is printed first, also when it found no table.
  for (const std::string& line : table.search) out << "ripcd: " << line << "\n";
  if (!table.present) {
    out << "ripcd: no file table for " << boot.identifier << ": FILE lines in sector order\n";
    return;
  }
  uint32_t matched = 0;
  // Each comparison adds 0 or 1; npos marks a slot that names no file.
  for (const TableSlot& slot : table.slots) matched += slot.file != std::string::npos;
  out << "ripcd: file table at " << discrules::Hex(uint32_t(table.place.offset)) << ", "
      << table.place.entries << " entries: " << matched << " matched to files, " << table.strays
      << " naming no file, " << table.empty << " unused\n";
  if (!table.applies()) {
    out << "ripcd: the table names no file of the image: FILE lines in sector order\n";
    return;
  }
  size_t kept = 0;
  for (size_t i = 0; i < table.slots.size(); ++i) {
    const TableSlot& slot = table.slots[i];
    if (slot.file != std::string::npos) continue;
    // kept goes up for every such slot, shown or not, so the totals after the loop are right.
    // Entries are numbered from 1: slot 0 is printed as entry 1.
    if (kept++ < kMovedShown)
      out << "ripcd:   entry " << i + 1 << " names no file: kept as "
          << discrules::EntryLine(slot.values) << "\n";
  }
  if (kept > kMovedShown) out << "ripcd:   and " << kept - kMovedShown << " more\n";
  if (kept > 0)
    out << "ripcd: " << kept << " entries that name no file keep their slots and values\n";
}

// What keep.txt holds, for the summary.
struct KeptSummary {
  size_t records = 0;
  uint32_t unnamedSectors = 0, codeSectors = 0, systemAreaSectors = 0;
  std::vector<std::string> losses;
};

void PrintSummary(std::ostream& out, const ImageFacts& image, const BootFacts& boot,
                  const TableMatch& table, const Counts& counts, const ListPlan& plan,
                  const RipNotes& notes, const KeptSummary& kept, const AudioRip& audio,
                  const std::string& folder, bool original) {
  const discrules::RegionRow& region = discrules::RegionOf(boot.region);
  out << "ripcd: " << image.describe << ", " << image.sectors << " sectors\n";
  out << "ripcd: identifier " << boot.identifier << " (boot executable " << boot.bootName
      << "), region " << region.name << "\n";
  if (!boot.note.empty()) out << "ripcd: " << boot.note << "\n";
  for (const std::string& remark : notes.remarks) out << "ripcd: " << remark << "\n";
  out << "ripcd: " << counts.files << " files, of them " << counts.streams << " streams; "
      << counts.directories << " directories\n";
  PrintTable(out, boot, table);
  for (const std::string& note : image.notes) out << "ripcd: " << note << "\n";
  for (const std::string& track : audio.written) out << "ripcd: audio " << track << "\n";
  if (image.otherTracks > 0)
    out << "ripcd: not carried: " << image.otherTracks << " further data track(s)\n";
  for (const auto& what : counts.notCarried) out << "ripcd: not carried: " << what << "\n";
  for (const auto& what : kept.losses) out << "ripcd: not carried: " << what << "\n";
  for (const auto& what : notes.notCarried) out << "ripcd: not carried: " << what << "\n";
  if (counts.hidden > 0)
    out << "ripcd: " << counts.hidden << " hidden records keep their flag in keep.txt\n";
  out << "ripcd: keep.txt keeps the descriptor, " << kept.records << " records, "
      << kept.unnamedSectors << " sectors that nothing names and " << kept.codeSectors
      << " sectors whose codes or sub-headers are not as buildcd writes them\n";
  if (kept.systemAreaSectors > 0)
    out << "ripcd: of them " << kept.systemAreaSectors
        << " sectors of the system area that " << folder << "LICENSE" << folder.back()
        << region.systemAreaFile << " does not hold: buildcd writes them back as they are\n";
  for (const auto& name : counts.badNames)
    out << "ripcd: buildcd will refuse " << name << "; rename it to rebuild\n";
  if (plan.moved.empty()) {
    out << "ripcd: every file and directory keeps its sector (" << plan.gaps
        << " gaps kept as DIR lines)\n";
  } else {
    out << "ripcd: " << plan.moved.size() << " cannot keep their sectors:\n";
    for (size_t i = 0; i < plan.moved.size() && i < kMovedShown; ++i)
      out << "ripcd:   " << plan.moved[i] << "\n";
    if (plan.moved.size() > kMovedShown)
      out << "ripcd:   and " << plan.moved.size() - kMovedShown << " more\n";
  }
  const char separator = folder.back();
  out << "ripcd: wrote " << folder << "disc, " << folder << "LICENSE" << separator
      << region.systemAreaFile;
  if (!audio.written.empty())
    out << ", " << folder << "audio with " << audio.written.size() << " audio track(s), "
        << folder << "tracks.cti";
  out << ", " << folder << "keep.txt, " << folder << cdxa::kHashesFileName << ", ";
  if (original)
    out << folder << "original.txt (the image's files and their SHA-1, for PATCH), ";
  out << "and " << folder << "filelist.txt\n";
}

// The dat file, read whole before the rip begins: a wrong name stops it before anything is written.
std::vector<DatEntry> LoadDat(const std::string& path) {
  toolsystem::DataFileFault fault;
  toolsystem::FileHandle file(toolsystem::OpenDataFile(discrules::SystemPathOf(path), fault));
  if (!file) throw RipError(toolsystem::DataFileProblem(fault, path));
  std::string text;
  char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof(buffer), file.get())) > 0) text.append(buffer, got);
  if (std::ferror(file.get())) throw RipError("cannot read " + path);
  if (!IsZipArchive(text)) return ReadDat(text, path);
  // The archive a database hands its dat out in.
  std::string shown;
  const std::string dat = DatOfZip(text, path, shown);
  return ReadDat(dat, shown);
}

void PrintHashes(std::ostream& out, const cdxa::DumpDigests& digests) {
  for (const cdxa::TrackDigest& track : digests.tracks)
    out << "ripcd: track " << track.number << ": " << cdxa::DigestText(track.digest) << "\n";
  out << "ripcd: image: " << cdxa::DigestText(digests.image) << "\n";
}

// The protection's sectors and where the sub-channel file went.
void PrintSubchannel(std::ostream& out, const RippedSubchannel& subchannel,
                     const cdxa::DumpDigests& digests, const std::string& folder) {
  out << "ripcd: sub-channel: " << subchannel.shown << " gives " << subchannel.file.sectors.size()
      << " sectors (a protection's, such as LibCrypt); carried as " << folder
      << subchannel.target() << ", beside the rebuilt disc.cue, where emulators read it\n";
  size_t shown = 0;
  for (const cdxa::ProtectedSector& sector : digests.protectedSectors)
    if (shown++ < kMovedShown)
      out << "ripcd:   sector " << sector.sector << " (" << cdxa::DiscTimeOf(sector.sector)
          << ")" << (sector.holder == "-" ? std::string(", in no file") : ", in " + sector.holder)
          << "\n";
  if (shown > kMovedShown) out << "ripcd:   and " << shown - kMovedShown << " more\n";
}

// The suffix of the running program's file: the programs beside it carry the same.
std::string ProgramSuffix(const std::string& programPath) {
  // The length is tested first because size() - 4 would wrap round for a shorter path and substr
  // would throw. "bin\ripcd.exe" gives ".exe", "bin/ripcd" gives an empty suffix.
  const std::string tail = programPath.size() < 4 ? "" : programPath.substr(programPath.size() - 4);
  return tail == ".exe" || tail == ".EXE" ? ".exe" : "";
}

// The programs beside ripcd go into the rip, and the rebuild is printed as the shell it was
// started from runs it: one command from the rip to a built disc. WAIT makes its status the
// build's, and shows the tools' log in the console (without it, 0 says only that the hidden script
// was started). False when a piece is missing.
bool PrintRebuild(std::ostream& out, std::ostream& err, const BootFacts& boot, const ListPlan& plan,
                  bool tableKnown, const std::string& folderArgument,
                  const std::optional<std::string>& programPath, bool replace) {
  const std::string suffix = ProgramSuffix(programPath.value_or(""));
  PlacedKit kit;
  if (programPath && programPath->empty()) {
    kit.problems.push_back("the system does not say where ripcd's own file lies (as without "
                           "/proc), and the name it was started by names no program from the "
                           "current directory or along PATH: no program of the build is copied; "
                           "copy vellisk, disc.cti and utility with buildcd, stripiso, sectrim "
                           "and patchcd into the folder");
  } else if (programPath) {
    const fs::path programFolder = fs::path(*programPath).parent_path();
    const std::string folder =
        discrules::SystemPathOf(folderArgument.empty() ? "." : folderArgument);
    kit = PlaceBuildKit(programFolder.string(), suffix, folder, replace);
    for (const std::string& kept : kit.kept) out << "ripcd: kept " << kept << " as it was\n";
    for (const std::string& replaced : kit.replaced)
      out << "ripcd: replaced " << replaced << ", which differed from the program beside ripcd\n";
    for (const std::string& untaken : UntakenRipFiles(folder)) kit.problems.push_back(untaken);
  }
  for (const std::string& problem : kit.problems)
    err << "ripcd: the folder cannot build yet: " << problem << "\n";
  const std::vector<std::string> words = {"AREA", discrules::RegionOf(boot.region).areaWord,
                                          "BASE", std::to_string(plan.startSector),
                                          "HOL",  ".\\filelist.txt",
                                          "BUILD", "WAIT"};
  // Without a table the rebuild cannot tell the game where its files went.
  if (!tableKnown)
    out << "ripcd: no table of the game's files is known, so the rebuild writes none: a file made "
           "longer moves every file after it, where the game may still look for them at their "
           "old sectors\n";
  out << "ripcd: rebuild with:\n"
      << toolsystem::ShellCommandIn(folderArgument, "vellisk" + suffix, words) << std::endl;
  return kit.problems.empty();
}

// `need` says what the step under way needs memory for, should an allocation fail.
int RipImage(const std::string& imagePath, const UnpackedChd* chd,
             const std::string& folderArgument, bool replace, const std::string& datPath,
             const std::vector<DatEntry>& dat, const std::optional<std::string>& programPath,
             std::ostream& out, std::ostream& err, std::string& need,
             std::chrono::steady_clock::time_point& last) {
  need = "to open " + imagePath;
  const auto image = DiscImage::Open(chd ? chd->cuePath() : imagePath);
  if (chd) image->DescribeAs(chd->describe());
  // The hashes read the image on threads of their own while the rip reads it too: both find it
  // in the system's cache, and the hashing costs the rip little more than its processor time. A
  // rip that fails waits for them in the future's end, before the image is closed; where the
  // system grants no thread, they run when they are wanted.
  need = "to hash the tracks of " + imagePath;
  // A CHD's tracks were hashed as they were unpacked.
  const std::shared_future<cdxa::DumpDigests> hashing =
      (chd && chd->HashesAre(image->dumpPieces())
           ? std::async(std::launch::deferred, [&chd] { return chd->digests(); })
           : std::async(std::launch::async | std::launch::deferred, cdxa::HashDump,
                        image->dumpPieces()))
          .share();
  // The image's files are hashed while the rip reads them: PATCH makes its patch against them
  // once it finds them unchanged. A CHD's files are unpacked for the rip alone and go with it, so
  // no record names them.
  std::vector<std::string> imageFiles{image->dataFile()};
  for (const CueAudioTrack& track : image->facts().audio)
    if (std::find(imageFiles.begin(), imageFiles.end(), track.file) == imageFiles.end())
      imageFiles.push_back(track.file);
  std::string originalFault;
  std::future<cdxa::OriginalImage> original;
  if (!chd)
    original = std::async(std::launch::async, [&] {
      // A file that is one track, or the whole image, has its SHA-1 among the dump's hashes.
      const auto known = [&image, hashing](const std::string& file, uint64_t size) {
        const std::optional<int> whole = cdxa::WholeFileAmong(image->dumpPieces(), file, size);
        const toolsystem::ContentDigest* digest =
            whole ? cdxa::DigestOf(hashing.get(), *whole) : nullptr;
        return digest ? toolsystem::HexOf(digest->sha1, 20) : std::string();
      };
      return cdxa::RecordOriginal(discrules::SystemPathOf(imagePath), imageFiles, originalFault,
                                  known);
    });
  const std::optional<RippedSubchannel> subchannel =
      FindSubchannel(imagePath, image->dumpPieces().front().shown);
  need = "to read the volume of " + imagePath;
  RippedVolume volume = ReadVolume(*image);
  RefuseMissingStreams(*image, volume, imagePath);
  // Said before anything is written: the rip is made, but its rebuild needs the change.
  for (const std::string& folder : TooDeep(volume))
    out << "ripcd: buildcd will refuse " << folder << std::endl;
  const size_t cnf = FindEntry(volume, "SYSTEM.CNF");
  BootFacts boot =
      FindBoot(volume, cnf == std::string::npos ? std::vector<uint8_t>()
                                                : ReadFileBytes(*image, volume.entries[cnf]));
  const std::vector<uint8_t> executable = ReadFileBytes(*image, volume.entries[boot.executable]);
  const SystemAreaFile systemArea = ReadSystemArea(*image);
  // The licence decides the region, as it does for the console; the identifier where it has none.
  const std::optional<int> licence = LicenceRegion(systemArea.bytes);
  RipNotes notes = VolumeNotes(*image, volume);
  const std::string regionNote = RegionNote(licence, boot.region, boot.identifier);
  if (!regionNote.empty()) notes.remarks.push_back(regionNote);
  if (licence) boot.region = *licence;

  const fs::path folder(discrules::SystemPathOf(folderArgument.empty() ? "." : folderArgument));
  RefuseFolderOverInputs(RipInputs(imagePath, image->facts().trackFiles), folder,
                         ShownFolder(folderArgument),
                         discrules::RegionOf(boot.region).systemAreaFile);
  RipStaging staging(folder, folderArgument.empty() ? std::string(".") : folderArgument,
                     discrules::RegionOf(boot.region).systemAreaFile,
                     !image->facts().audio.empty(), replace);
  need = "to rip the files of " + imagePath;
  // Every sector of the track is judged as it is read; those buildcd would write otherwise are
  // kept raw.
  SectorAudit audit(*image, volume, systemArea.bytes.size());
  const std::vector<RippedFile> ripped = ExtractFiles(
      *image, volume, staging.tree().string(),
      [&](uint64_t done, uint64_t total) {
        const auto now = std::chrono::steady_clock::now();
        if (now - last < std::chrono::seconds(1)) return;
        last = now;
        out << "ripcd: " << done << " of " << total << " sectors of files" << std::endl;
      },
      audit);
  need = "to find the file table in " + boot.bootName;
  // The search compares the check bytes of the files as ripped.
  const bool profile = discrules::GameTableOf(boot.identifier) != nullptr;
  const TableMatch table = profile ? MatchProfileTable(volume, boot, executable)
                                   : FindTable(volume, ripped, boot, executable);
  need = "to find tables of the files in the files of " + imagePath;
  SkippedBytes bootTable;
  bootTable.file = boot.executable;
  if (table.present) {
    bootTable.first = uint32_t(table.place.offset);
    bootTable.end = uint32_t(table.place.offset) + uint32_t(table.place.entries) * 8;
  }
  const FormSearch others = FindFormTables(
      volume, ripped, [&](size_t file) { return ReadFileBytes(*image, volume.entries[file]); },
      bootTable);
  need = "to plan the file list";
  const ListPlan plan = PlanFileList(volume, boot, table, ripped, ".\\disc",
                                     FormTableLines(others, volume, ".\\disc"));
  need = "to rip the audio tracks of " + imagePath;
  std::vector<DaRecord> records;
  for (const VolumeEntry& entry : volume.entries)
    if (entry.audioTrack > 0) records.push_back({entry.audioTrack, "\\" + entry.path, entry.size});
  const AudioRip audio = RipAudioTracks(
      image->facts().audio, records, staging.audio().string(), ".\\audio",
      [&](uint64_t done, uint64_t total) {
        const auto now = std::chrono::steady_clock::now();
        if (now - last < std::chrono::seconds(1)) return;
        last = now;
        out << "ripcd: " << done << " of " << total << " frames of audio tracks" << std::endl;
      });
  need = "to write the rip into " + folder.string();
  staging.WriteLicense(systemArea.bytes);
  need = "to judge the sectors of " + imagePath;
  audit.Finish();
  const std::vector<KeptRun> runs = KeptRunsOf(audit);
  KeptSummary keptSummary;
  const cdxa::KeptVolume kept = GatherKept(*image, volume, ripped, plan, runs, keptSummary.losses);
  keptSummary.records = kept.records.size();
  for (const KeptRun& run : runs)
    (run.unnamed ? keptSummary.unnamedSectors : keptSummary.codeSectors) += run.count;
  keptSummary.systemAreaSectors = SystemAreaSectorsOf(runs);
  need = "to keep the sectors of " + imagePath + " that buildcd would write otherwise";
  WriteKeptRuns(*image, runs, staging.keep(), folder / "keep");
  need = "to write the rip into " + folder.string();
  if (!audio.tracksText.empty()) staging.WriteTracks(audio.tracksText);
  staging.WriteKeep(cdxa::KeptVolumeText(kept));
  cdxa::DumpDigests digests = hashing.get();
  if (subchannel) {
    digests.protectedSectors = ProtectedSectors(*image, volume, subchannel->file);
    staging.WriteSubchannel(subchannel->target(), subchannel->bytes);
  }
  staging.WriteHashes(cdxa::DumpDigestsText(digests));
  if (!chd) {
    const cdxa::OriginalImage recorded = original.get();
    if (!originalFault.empty()) throw RipError(originalFault);
    staging.WriteOriginal(cdxa::OriginalImageText(recorded));
  }
  staging.WriteList(plan.text);
  staging.Commit();

  PrintSummary(out, image->facts(), boot, table, CountEntries(volume, ripped), plan, notes,
               keptSummary, audio, ShownFolder(folderArgument), !chd);
  for (const std::string& line : others.said) out << "ripcd: " << line << "\n";
  if (chd)
    out << "ripcd: no original.txt: PATCH makes its patches against a cue sheet's files; to make "
           "them, convert the CHD with "
        << ChdConversionCommand(imagePath) << " and rip the cue sheet\n";
  PrintHashes(out, digests);
  if (subchannel) PrintSubchannel(out, *subchannel, digests, ShownFolder(folderArgument));
  if (!datPath.empty())
    for (const std::string& line : DatVerdict(dat, digests, datPath)) out << "ripcd: " << line << "\n";
  return PrintRebuild(out, err, boot, plan, table.present || !others.tables.empty(), folderArgument,
                      programPath, replace)
             ? 0
             : 1;
}

// `need` says what the step under way needs memory for, should an allocation fail.
int Rip(const std::string& imagePath, const std::string& folderArgument, bool replace,
        const std::string& datPath, const std::optional<std::string>& programPath,
        std::ostream& out, std::ostream& err, std::string& need) {
  if (!datPath.empty()) need = "to read " + datPath;
  const std::vector<DatEntry> dat = datPath.empty() ? std::vector<DatEntry>() : LoadDat(datPath);
  auto last = std::chrono::steady_clock::now();
  // A CHD is unpacked whole, every hunk checked, before anything is written into FOLDER.
  need = "to unpack " + imagePath;
  std::unique_ptr<UnpackedChd> chd;
  if (IsChdPath(imagePath))
    chd = std::make_unique<UnpackedChd>(imagePath, [&](uint64_t done, uint64_t total) {
      const auto now = std::chrono::steady_clock::now();
      if (now - last < std::chrono::seconds(1)) return;
      last = now;
      out << "ripcd: " << done << " of " << total << " frames of " << imagePath << " unpacked"
          << std::endl;
    });
  try {
    return RipImage(imagePath, chd.get(), folderArgument, replace, datPath, dat, programPath, out,
                    err, need, last);
  } catch (const RipError& failure) {
    // What names an unpacked file names the CHD's track: the user never saw the unpacked files.
    if (!chd) throw;
    throw RipError(chd->AsTheChdsTracks(failure.what()));
  }
}

} // namespace

int RunRipcd(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
             const std::optional<std::string>& programPath) {
  // Asked for, the usage and the version are answers, not a wrong command line.
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "--version")) {
    out << (arguments[0] == "--help" ? kUsage : "ripcd " VELLISK_VERSION_TEXT "\n");
    return 0;
  }
  std::vector<std::string> paths;
  bool replace = false;
  std::string datPath;
  bool badOption = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--replace" && !replace)
      replace = true;
    else if (argument == "--dat" && datPath.empty())
      badOption |= i + 1 == arguments.size() || (datPath = arguments[++i]).empty();
    else
      paths.push_back(argument);
  }
  if (badOption || paths.empty() || paths.size() > 2 || paths[0].empty() || paths[0][0] == '-' ||
      (paths.size() > 1 && !paths[1].empty() && paths[1][0] == '-')) {
    out << kUsage;
    return 1;
  }
  std::string need = "to start";
  try {
    return Rip(paths[0], paths.size() > 1 ? paths[1] : std::string(), replace, datPath,
               programPath, out, err, need);
  } catch (const std::bad_alloc&) {
    // Whatever was staged went as the rip unwound: nothing that looks like a rip stays.
    err << "ripcd: not enough memory " << need << std::endl;
    return 1;
  } catch (const std::exception& failure) {
    err << "ripcd: " << failure.what() << std::endl;
    return 1;
  }
}

} // namespace vellisk::ripcd
