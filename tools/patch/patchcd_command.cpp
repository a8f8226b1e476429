/*
 * Picks one of four commands from the argument words and runs it: make a VCDIFF patch, make a PPF
 * patch, apply either form, or release a folder's patches. Making and applying load whole images
 * first, work out the full result in memory and hand it to WriteResult last, so a fault found on
 * the way writes no output. Such faults go to `err` with the result 1; words that fit no command
 * bring the usage text and 1 as well.
 */
#include "tools/patch/patchcd_command.h"

#include "discrules/path_form.h"
#include "tools/patch/disc_release.h"
#include "tools/patch/ppf_patch.h"
#include "tools/patch/result_file.h"
#include "tools/patch/section_compression.h"
#include "tools/patch/vcdiff_decoder.h"
#include "tools/patch/vcdiff_encoder.h"
#include "tools/patch/whole_image.h"
#include "tools/system/tool_system.h"

#include <cstring>
#include <new>

namespace vellisk::patch {
namespace {

constexpr char kUsage[] =
    "usage: patchcd xdelta ORIGINAL REBUILT PATCH.xdelta [--plain]\n"
    "       patchcd ppf ORIGINAL REBUILT PATCH.ppf [DESCRIPTION]\n"
    "       patchcd apply ORIGINAL PATCH OUTPUT\n"
    "       patchcd release [FOLDER]\n"
    "  xdelta and ppf make a patch that turns ORIGINAL into REBUILT; apply checks a release,\n"
    "  writing the image PATCH (either form) makes of ORIGINAL; release writes FOLDER's\n"
    "  disc.xdelta and, where the size is kept, disc.ppf: the patches of disc.bin against the image\n"
    "  that original.txt names (ripcd recorded it), once that image is found unchanged.\n";

int Fail(std::ostream& err, const std::string& what) {
  err << "patchcd: " << what << "\n";
  return 1;
}

// `args` holds the command word, original, rebuilt image and patch path, so the caller must have
// made sure of at least four. The optional fifth is a description for PPF and `--plain` for
// VCDIFF.
int MakePatch(const std::vector<std::string>& args, bool ppf, std::ostream& out, std::ostream& err) {
  const unsigned threads = toolsystem::AvailableProcessors();
  WholeImage original, rebuilt;
  std::string fault = original.Load(args[1], threads);
  if (fault.empty()) fault = rebuilt.Load(args[2], threads);
  if (!fault.empty()) return Fail(err, fault);
  std::string patch, form;
  if (ppf) {
    if (original.size() != rebuilt.size())
      return Fail(err, "\"" + args[2] + "\" holds " + std::to_string(rebuilt.size()) +
                           " bytes, the original \"" + args[1] + "\" " +
                           std::to_string(original.size()) + ": a PPF patch needs one size");
    patch = MakePpf(original.data(), rebuilt.data(), original.size(),
                    args.size() > 4 ? args[4] : "Vellisk rebuild");
    form = "PPF 3.0";
  } else {
    EncodeOptions options;
    options.threads = threads;
    options.compress = !(args.size() > 4 && args[4] == "--plain");
    // Without LZMA the command warns and goes on, still returning 0 when the patch is written;
    // `form` below then names the uncompressed kind.
    if (options.compress && !CompressionAvailable()) {
      err << "patchcd: this build has no LZMA: the patch is plain VCDIFF, uncompressed\n";
      options.compress = false;
    }
    patch = EncodePatch(original.data(), original.size(), rebuilt.data(), rebuilt.size(), options);
    form = options.compress ? "VCDIFF, LZMA sections" : "VCDIFF, uncompressed";
  }
  fault = WriteResult(args[3], patch);
  if (!fault.empty()) return Fail(err, fault);
  out << "patchcd: wrote \"" << args[3] << "\" (" << form << ", " << patch.size()
      << " bytes), for the original \"" << args[1] << "\" (" << original.size() << " bytes)\n";
  return 0;
}

int Apply(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const unsigned threads = toolsystem::AvailableProcessors();
  WholeImage original, patch;
  std::string fault = original.Load(args[1], threads);
  if (fault.empty()) fault = patch.Load(args[2], threads);
  if (!fault.empty()) return Fail(err, fault);
  const std::string_view patchText(reinterpret_cast<const char*>(patch.data()), patch.size());
  std::string result;
  // The content decides the form, not the file's name. A patch shorter than five bytes gives a
  // shorter piece, fails the match and goes to the VCDIFF branch.
  if (patchText.substr(0, 5) == "PPF30") {
    // ApplyPpf writes into the image it is given, so it gets a copy and the loaded original stays
    // as read.
    std::vector<uint8_t> image(original.data(), original.data() + original.size());
    fault = ApplyPpf(patchText, image);
    result.assign(image.begin(), image.end());
  } else {
    // A patch of ours names its original's SHA-1: another original is refused with both.
    const std::string wanted = PatchSourceSha1(patch.data(), patch.size());
    // A patch that yields no digest skips this comparison and goes straight to DecodePatch.
    if (!wanted.empty()) {
      toolsystem::Sha1 hash;
      hash.Add(original.data(), size_t(original.size()));
      const std::string given = hash.HexDigest();
      if (given != wanted)
        return Fail(err, "\"" + args[2] + "\" is a patch of an original whose SHA-1 is " + wanted +
                             "; \"" + args[1] + "\" has the SHA-1 " + given + ": nothing is written");
    }
    fault = DecodePatch(patch.data(), patch.size(), original.data(), original.size(),
                        [&](const uint8_t* bytes, size_t size) {
                          // Each piece is appended, so `result` is complete only once DecodePatch
                          // has returned without a fault.
                          result.append(reinterpret_cast<const char*>(bytes), size);
                          return true;
                        });
  }
  if (!fault.empty()) return Fail(err, "\"" + args[2] + "\" does not apply to \"" + args[1] + "\": " + fault);
  fault = WriteResult(args[3], result);
  if (!fault.empty()) return Fail(err, fault);
  out << "patchcd: wrote \"" << args[3] << "\" (" << result.size() << " bytes), \"" << args[2]
      << "\" applied to \"" << args[1] << "\"\n";
  return 0;
}

} // namespace

int RunPatchcd(const std::vector<std::string>& given, std::ostream& out, std::ostream& err) {
  // Paths may be written as the build script writes them, with backslashes.
  std::vector<std::string> args;
  // Words that start with a dash, such as `--plain`, are options and keep their form, as does an
  // empty word.
  for (const std::string& word : given)
    args.push_back(word.empty() || word[0] == '-' ? word : discrules::SystemPathOf(word));
  // The command word is matched as it was given, not as a path.
  if (!args.empty()) args[0] = given[0];
  // A description is text, not a path: its backslashes must stay.
  if (args.size() == 5 && args[0] == "ppf") args[4] = given[4]; // the description
  const size_t n = args.size();
  try {
    // A fifth word other than `--plain` matches nothing here and ends in the usage text.
    if (n >= 4 && args[0] == "xdelta" && (n == 4 || (n == 5 && args[4] == "--plain")))
      return MakePatch(args, false, out, err);
    if ((n == 4 || n == 5) && args[0] == "ppf") return MakePatch(args, true, out, err);
    if (n == 4 && args[0] == "apply") return Apply(args, out, err);
  } catch (const std::exception& failure) {
    return Fail(err, std::string(dynamic_cast<const std::bad_alloc*>(&failure)
                                     ? "the images do not fit in this program's memory"
                                     : failure.what()) +
                         ": nothing is written");
  }
  // Stands outside the handler above: ReleasePatches has its own, which also writes to the log and
  // clears the folder's patches. Without a folder it works in the current one.
  if ((n == 1 || n == 2) && args[0] == "release") return ReleasePatches(n == 2 ? args[1] : ".", out, err);
  out << kUsage;
  return 1;
}

} // namespace vellisk::patch
