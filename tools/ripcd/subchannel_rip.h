// A dump's sub-channel file (.sbi or .lsd, named like the image or its data track's file) carried
// into the rip as disc.sbi or disc.lsd: beside the rebuilt disc.cue, where emulators look for it
// by the disc's name. The sectors it names are recorded with what they held, so the rebuild can say
// which now hold other data.
#pragma once
#include "tools/cdxa/dump_hashes.h"
#include "tools/cdxa/subchannel_file.h"
#include "tools/ripcd/disc_image.h"
#include "tools/ripcd/volume_reader.h"

#include <optional>
#include <string>
#include <vector>

namespace vellisk::ripcd {

struct RippedSubchannel {
  std::string shown; // the file found, as the user would name it
  std::vector<uint8_t> bytes;
  cdxa::SubchannelFile file;
  std::string target() const { return std::string("disc") + cdxa::SubchannelExtension(file.form); }
};

// The .sbi (else .lsd) beside `imagePath` with its name, in either case of the extension, or the
// same beside the data track's file `dataShown`; none when there is none. RipError when one is
// there but cannot be read or is no such file.
std::optional<RippedSubchannel> FindSubchannel(const std::string& imagePath,
                                               const std::string& dataShown);

// Each sector the file names within the data track: the CRC-32 of its raw bytes and the file of
// the volume whose extent holds it.
std::vector<cdxa::ProtectedSector> ProtectedSectors(const DiscImage& image,
                                                    const RippedVolume& volume,
                                                    const cdxa::SubchannelFile& file);

} // namespace vellisk::ripcd
