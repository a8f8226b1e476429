#include "tools/patch/patchcd_command.h"

#include "tools/patch/ppf_patch.h"
#include "tools/patch/section_compression.h"
#include "tools/patch/vcdiff_decoder.h"
#include "tools/patch/vcdiff_encoder.h"
#include "tools/patch/whole_image.h"
#include "tools/system/tool_system.h"

#include <cstring>

namespace vellisk::patch {
namespace {

constexpr char kUsage[] =
    "usage: patchcd xdelta ORIGINAL REBUILT PATCH.xdelta [--plain]\n"
    "       patchcd ppf ORIGINAL REBUILT PATCH.ppf [DESCRIPTION]\n"
    "       patchcd apply ORIGINAL PATCH OUTPUT\n";

// `bytes` as the whole of `path`, through a temporary beside it: no half-written patch or image
// ever has the name of a result.
std::string WriteResult(const std::string& path, std::string_view bytes) {
  const std::string temporary = path + ".partial";
  toolsystem::RemovedOnInterrupt removed({temporary});
  if (toolsystem::WriteWholeFile(temporary, bytes) != toolsystem::FileWrite::Done) {
    std::remove(temporary.c_str());
    return "cannot write \"" + path + "\"";
  }
  if (!toolsystem::ReplaceWith(temporary, path)) {
    std::remove(temporary.c_str());
    return "cannot replace \"" + path + "\"";
  }
  return "";
}

int Fail(std::ostream& err, const std::string& what) {
  err << "patchcd: " << what << "\n";
  return 1;
}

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
  if (patchText.substr(0, 5) == "PPF30") {
    std::vector<uint8_t> image(original.data(), original.data() + original.size());
    fault = ApplyPpf(patchText, image);
    result.assign(image.begin(), image.end());
  } else {
    fault = DecodePatch(patch.data(), patch.size(), original.data(), original.size(),
                        [&](const uint8_t* bytes, size_t size) {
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

int RunPatchcd(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const size_t n = args.size();
  if (n >= 4 && args[0] == "xdelta" && (n == 4 || (n == 5 && args[4] == "--plain")))
    return MakePatch(args, false, out, err);
  if ((n == 4 || n == 5) && args[0] == "ppf") return MakePatch(args, true, out, err);
  if (n == 4 && args[0] == "apply") return Apply(args, out, err);
  out << kUsage;
  return 1;
}

} // namespace vellisk::patch
