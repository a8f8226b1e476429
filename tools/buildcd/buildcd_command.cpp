/*
 * Runs one build from the command line to the exit status. RunBuildcd checks the arguments, opens
 * the log, fills ImageSettings with the region, time, encoder count and message callbacks, and
 * lets BuildImage and then WriteTocFiles write to temporary names held by Outputs. Only then does
 * Outputs::Replace rename them to their final names. A failure after the log is open travels as an
 * exception to the one catch block, and Outputs removes the temporaries on the way there.
 */
#include "tools/buildcd/buildcd_command.h"

#include "discrules/regions.h"
#include "tools/buildcd/description.h"
#include "tools/buildcd/disc_capacity.h"
#include "tools/buildcd/image_writer.h"
#include "tools/buildcd/toc_files.h"
#include "tools/cdxa/disc_log.h"
#include "tools/cdxa/sector_codes.h"
#include "tools/cdxa/sector_format.h"
#include "tools/system/tool_system.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace vellisk::buildcd {

namespace {

constexpr const char* kImageName = "disc.img";
constexpr const char* kUsage =
    "usage: buildcd -e1 -i -l -m -zjp|-zus|-zeu DESCRIPTION\n"
    "  Builds disc.img, QSHEET.TOC and CDW900E.TOC in the current directory from a disc\n"
    "  description such as disc.cti. -zjp, -zus and -zeu record the region (Japan, North America,\n"
    "  Europe) in the image; -e1 -i -l -m are required as they stand.\n";

// The options must stand in exactly this order, six arguments in all. A description that begins
// with '-' is refused, so an option in the wrong place is not taken for a file name.
bool ParseArguments(const std::vector<std::string>& arguments, cdxa::Region& region,
                    std::string& description) {
  static const char* const kFixed[] = {"-e1", "-i", "-l", "-m"};
  if (arguments.size() != 6) return false;
  for (size_t i = 0; i < 4; ++i)
    if (arguments[i] != kFixed[i]) return false;
  const std::optional<int32_t> known = discrules::RegionOfOption(arguments[4]);
  if (known) region = cdxa::Region(*known);
  description = arguments[5];
  return known && !description.empty() && description[0] != '-';
}

// SOURCE_DATE_EPOCH, when set, makes two builds of the same tree the same to the byte.
std::tm BuildTime() {
  std::time_t now = std::time(nullptr);
  if (const char* fixed = std::getenv("SOURCE_DATE_EPOCH")) {
    char* end = nullptr;
    const long long seconds = std::strtoll(fixed, &end, 10);
    // Only a whole, non-negative decimal number replaces the clock; an empty value, or one with
    // text after the digits, leaves the current time in force.
    if (end != fixed && *end == '\0' && seconds >= 0) now = std::time_t(seconds);
  }
  const std::tm* utc = std::gmtime(&now);
  // gmtime returns null for a time it cannot represent; the result is then a zeroed tm.
  return utc ? *utc : std::tm{};
}

// The three outputs, each written to a temporary file beside it and put in place only when all
// three are complete; until then a failure or an interruption removes the temporaries.
class Outputs {
public:
  // The names are registered for removal on an interruption before any of the files is begun.
  Outputs()
      : interrupt_({Temporary(kImageName), Temporary(kTrackSheetName), Temporary(kLeadInTocName)}) {
  }
  // Also runs when the build fails before some temporaries exist; remove then merely fails, and
  // its result is not looked at.
  ~Outputs() {
    if (replaced_) return;
    for (const char* name : kNames) std::remove(Temporary(name).c_str());
  }
  static std::string Temporary(const char* name) { return std::string(name) + ".part"; }
  // A rename that fails throws while `replaced_` is still false, so the destructor removes the
  // temporaries that remain.
  void Replace() {
    for (const char* name : kNames) {
      std::error_code failed;
      std::filesystem::rename(Temporary(name), name, failed);
      if (failed) throw std::runtime_error(std::string("cannot replace ") + name);
    }
    replaced_ = true;
  }

private:
  static constexpr const char* kNames[] = {kImageName, kTrackSheetName, kLeadInTocName};
  toolsystem::RemovedOnInterrupt interrupt_;
  bool replaced_ = false;
};

} // namespace

int RunBuildcd(const std::vector<std::string>& arguments, std::ostream& shown,
               std::ostream& shownErr) {
  ImageSettings settings;
  std::string description;
  if (!ParseArguments(arguments, settings.region, description)) {
    shown << kUsage;
    return 1;
  }
  // Opened only once the arguments are accepted, so a call that ends in the usage text leaves the
  // disc.log of the last build alone.
  cdxa::DiscLog log("buildcd", cdxa::LogStart::Replace, shown, shownErr);
  std::ostream& out = log.out();
  std::ostream& err = log.err();
  settings.encoders = toolsystem::AvailableProcessors();
  settings.recordedUtc = BuildTime();
  auto last = std::chrono::steady_clock::now();
  settings.progress = [&](const char* phase, uint32_t done, uint32_t total) {
    const auto now = std::chrono::steady_clock::now();
    // At most one message a second. `last` starts at the beginning of the build, so a build that
    // takes less than a second shows none.
    if (now - last < std::chrono::seconds(1)) return;
    last = now;
    out << "buildcd: " << done << " of " << total << " " << phase << std::endl;
  };
  settings.warning = [&](const std::string& warning) {
    err << "buildcd: " << warning << std::endl;
  };
  try {
    std::remove(kImageName); // a failed build leaves no image, not even an older one
    if (const std::string warning = cdxa::CodePathWarning(); !warning.empty())
      err << "buildcd: " << warning << std::endl;
    out << "buildcd: reading " << description << std::endl;
    // Declared inside the try block, so its destructor has removed the temporaries by the time the
    // catch block reports the failure.
    Outputs outputs;
    const cdxa::ImageFacts facts =
        BuildImage(description, Outputs::Temporary(kImageName), settings);
    // The false result is turned into an exception so that this failure takes the same way out as
    // those of BuildImage.
    if (!WriteTocFiles(facts, Outputs::Temporary(kTrackSheetName),
                       Outputs::Temporary(kLeadInTocName)))
      throw std::runtime_error("cannot write QSHEET.TOC and CDW900E.TOC");
    outputs.Replace();
    // Comes after the files are in place: the length is only warned about and does not change the
    // exit status.
    const std::string warning = LengthWarning(facts);
    if (!warning.empty()) err << "buildcd: " << warning << std::endl;
    out << "buildcd: wrote " << kImageName << " (" << facts.sectorCount
        << " sectors of 2352 bytes, " << facts.volumeSectors << " of them the volume, region "
        << cdxa::RegionOption(facts.region) << ")"
        << (facts.audioTracks.empty()
                ? std::string()
                : " with " + std::to_string(facts.audioTracks.size()) + " audio track(s) of " +
                      std::to_string(facts.fileSectors() - facts.sectorCount) + " sectors after it")
        << ", QSHEET.TOC and CDW900E.TOC" << std::endl;
    return 0;
  } catch (const std::exception& failure) {
    err << "buildcd: " << failure.what() << std::endl;
    return 1;
  }
}

} // namespace vellisk::buildcd
